#pragma once

#include "core/api/http_failure.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;
class QTimer;

namespace calyra {

// A GET whose body is taken chunk by chunk. The reply's buffer is bounded, so memory stays
// the same whatever the size of the body. Sends no headers of its own (never Authorization),
// follows redirects by hand and refuses a hop from https to http. The connect time-out runs
// until the request is out; the receive time-out is the longest silence between chunks.
// Destroying the stream cancels the transfer.
class ArtifactStream
{
public:
    ArtifactStream(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds receiveTimeout);
    ~ArtifactStream();
    ArtifactStream(const ArtifactStream &) = delete;
    ArtifactStream &operator=(const ArtifactStream &) = delete;

    // Returns once a final answer in 200–299 has its headers in. Throws HttpFailure for
    // time-outs, connection failures, other statuses and unsafe or endless redirects.
    QCoro::Task<> open(QUrl url);

    [[nodiscard]] int statusCode() const { return m_statusCode; }
    [[nodiscard]] std::optional<qint64> contentLength() const { return m_contentLength; }
    // False for a 204 or 205 answer and for a declared length of 0.
    [[nodiscard]] bool hasBody() const;

    // The next chunk of the body, absent at its end. Throws HttpFailure.
    QCoro::Task<std::optional<QByteArray>> next();

private:
    enum class Expired { None, Connect, Receive };

    void start(const QUrl &url);
    void release();
    [[nodiscard]] HttpFailure failure(HttpFailure::Kind kind, QString message) const;
    [[nodiscard]] HttpFailure transportFailure() const;
    void restartReceiveTimer();

    std::chrono::milliseconds m_connectTimeout;
    std::chrono::milliseconds m_receiveTimeout;
    QUrl m_requestedUrl;
    // Everything with signals is released with deleteLater(): the stream may be destroyed from
    // inside one of the reply's or timers' own signals.
    QNetworkAccessManager *m_network = nullptr;
    QObject *m_context = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_connectTimer = nullptr;
    QTimer *m_receiveTimer = nullptr;
    Expired m_expired = Expired::None;
    int m_statusCode = 0;
    std::optional<qint64> m_contentLength;
};

} // namespace calyra
