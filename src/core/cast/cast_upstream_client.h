#pragma once

#include "core/cast/cast_chunked_decoder.h"
#include "core/cast/cast_http_response.h"
#include "core/cast/cast_media.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QUrl>

#include <optional>

namespace calyra {

// The media proxy's own HTTP/1.1 client: one request on a connection of its own (plain, or TLS
// with the server's certificate verified as usual), the answer's body handed out as it is read
// and only as fast as it is read. Nothing is buffered beyond the socket's bounded read buffer, so
// a reader that stops reading stops the server through TCP. Runs on the caller's thread.
class CastUpstreamClient : public QObject
{
    Q_OBJECT
public:
    enum class Body { Open, Complete, Cut };

    // Sends `method` for `url` (http or https) with `headers`, which must hold only what may go to
    // that origin; Host and Connection are the client's own. `bufferBytes` bounds what is read
    // ahead of the reader.
    CastUpstreamClient(const QByteArray &method, const QUrl &url, const CastHeaders &headers,
                       const QSslConfiguration &tls, qint64 bufferBytes, QObject *parent = nullptr);
    // Aborts the connection when it is still open.
    ~CastUpstreamClient() override;

    // The final answer's head, once responseReceived was emitted.
    [[nodiscard]] const CastHttpResponse &response() const { return m_response; }
    // Body bytes (de-chunked), at most `maxSize`; 0 when none have arrived yet.
    qint64 readBody(char *data, qint64 maxSize);
    // Complete or Cut once readBody has handed out everything there is.
    [[nodiscard]] Body body() const { return m_body; }
    void setBufferSize(qint64 bytes);
    // Closes the connection at once; nothing is emitted any more. Safe inside this client's signals.
    void abort();

Q_SIGNALS:
    void responseReceived();
    // More of the body is there, or its end.
    void bodyReadable();
    // No answer could be had: unreachable, TLS refused, or an answer that breaks the rules.
    void failed(const QString &why);

private:
    void sendRequest();
    void readHead();
    void onSocketError();
    void onDisconnected();
    void fail(const QString &why);
    qint64 readRaw(char *data, qint64 maxSize);
    void checkEnd();

    QByteArray m_request;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_head;
    QByteArray m_pending; // body bytes that came in with the head
    CastHttpResponse m_response;
    bool m_headOnly = false;
    bool m_haveResponse = false;
    bool m_failed = false;
    bool m_socketFailed = false;
    int m_interimHeads = 0;
    Body m_body = Body::Open;
    qint64 m_left = -1; // body bytes still to come, when the length is known
    std::optional<CastChunkedDecoder> m_chunks;
};

// The request head the client sends; empty when `url` cannot be sent as it is.
[[nodiscard]] QByteArray castUpstreamRequestHead(const QByteArray &method, const QUrl &url, const CastHeaders &headers);

} // namespace calyra
