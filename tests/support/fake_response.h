#pragma once

#include "support/recorded_request.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace calyra::test {

// One scripted answer of the fake server.
struct FakeResponse
{
    enum class Fault {
        None,
        CloseMidBody,    // headers with the full Content-Length, half the body, then close the socket
        NeverFinishBody, // headers with the full Content-Length, half the body, then keep the connection open silently
        NoAnswer,        // read the request, never answer, keep the socket open
        CloseWithoutAnswer // read the request and close the connection at once
    };

    // Not `status`: a data member cannot share its name with the static factory status(int).
    int statusCode = 200;
    HeaderList headers; // Content-Length is added by the server unless given here
    QByteArray body;
    int delayMs = 0; // real milliseconds before anything is written
    Fault fault = Fault::None;
    // False: no Content-Length, the body ends when the connection closes.
    bool announceLength = true;

    static FakeResponse json(const QJsonValue &value, int status = 200);
    static FakeResponse rawJson(QByteArray body, int status = 200);
    static FakeResponse envelope(const QJsonValue &data);
    static FakeResponse envelopeError(const QString &error, int status = 200);
    static FakeResponse text(QByteArray body, int status = 200, QByteArray contentType = "text/plain");
    static FakeResponse status(int status);
    static FakeResponse redirect(const QString &location, int status = 302);
    // Honours "Range: bytes=a-b", "bytes=a-" and "bytes=-n" of `req`: 206 with Content-Range,
    // 416 when unsatisfiable; otherwise 200 with Accept-Ranges: bytes.
    static FakeResponse bytes(const RecordedRequest &req, QByteArray data, QByteArray contentType);

    // Chainable tweaks for scripting tests: FakeResponse::status(503).withDelay(200).
    [[nodiscard]] FakeResponse withStatus(int code) const;
    [[nodiscard]] FakeResponse withDelay(int ms) const;
    [[nodiscard]] FakeResponse withFault(Fault f) const;
    [[nodiscard]] FakeResponse withHeader(QByteArray name, QByteArray value) const;
    [[nodiscard]] FakeResponse withoutLength() const;

    [[nodiscard]] QByteArray header(QByteArrayView name) const;
    [[nodiscard]] bool hasHeader(QByteArrayView name) const;
};

// Compact JSON text of any value, scalars included.
[[nodiscard]] QByteArray toJsonBytes(const QJsonValue &value);

[[nodiscard]] QByteArray reasonPhrase(int status);

} // namespace calyra::test
