/*
 * Streams a GET body in bounded chunks over its own network access manager. `open()` loops over
 * redirect hops: `start()` sends each request, and `open` waits on `ReplyActivity` until a status
 * arrives, then follows `Location` or throws `HttpFailure` for anything outside 200–299. `next()`
 * then drains the reply chunk by chunk and waits again whenever nothing is buffered. Two
 * single-shot timers live under `m_context`. The connect timer stops at the first sign of progress
 * and hands over to the receive timer, which each read restarts. Either timer records itself in
 * `m_expired` and aborts the reply, so `transportFailure` can name the time-out.
 */
#include "core/update/artifact_stream.h"

#include "core/api/http_transport.h"
#include "core/api/reply_activity.h"
#include "core/utils/clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <array>
#include <coroutine>

namespace calyra {

namespace {

constexpr int kMaxRedirects = 5;
// Bounds what Qt keeps buffered between reads, so memory stays flat however large the body is.
constexpr qint64 kReadBufferBytes = 512 * 1024;
// A chunk takes at most half the read buffer, so a full buffer is drained in two reads.
constexpr qint64 kChunkBytes = 256 * 1024;

bool isRedirect(int status)
{
    // Only these statuses are followed, and only with a `Location` header; a 300 or 304 is thrown
    // like any other non-2xx answer.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWebScheme(const QUrl &url)
{
    // Applied to the first address and to every redirect target, so no other scheme is ever
    // fetched.
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace

ArtifactStream::ArtifactStream(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds receiveTimeout)
    : m_connectTimeout(connectTimeout)
    , m_receiveTimeout(receiveTimeout)
    , m_network(new QNetworkAccessManager)
    , m_context(new QObject)
    , m_connectTimer(new QTimer(m_context))
    , m_receiveTimer(new QTimer(m_context))
{
    m_network->setCookieJar(nullptr);
    m_connectTimer->setSingleShot(true);
    m_receiveTimer->setSingleShot(true);
    // `m_expired` is set before the abort, so the error the abort causes is reported as a time-out
    // and not as a cancellation.
    QObject::connect(m_connectTimer, &QTimer::timeout, m_context, [this] {
        m_expired = Expired::Connect;
        if (m_reply)
            m_reply->abort();
    });
    QObject::connect(m_receiveTimer, &QTimer::timeout, m_context, [this] {
        m_expired = Expired::Receive;
        if (m_reply)
            m_reply->abort();
    });
}

ArtifactStream::~ArtifactStream()
{
    // Stops both timers and cancels an unfinished reply before the context that owns the timers is
    // scheduled for deletion, so no time-out fires against a destroyed stream.
    release();
    m_context->deleteLater();
    m_network->deleteLater();
}

void ArtifactStream::release()
{
    m_connectTimer->stop();
    m_receiveTimer->stop();
    if (!m_reply)
        return;
    // Done first, so the abort below cannot call back into this stream's handlers.
    QObject::disconnect(m_reply, nullptr, m_context, nullptr);
    // A reply with an error status is torn down by its deletion: Qt reports the status as an
    // error later on, and after an abort that is one error too many.
    const bool errorStatus = m_statusCode >= 400;
    if (!m_reply->isFinished() && !errorStatus)
        m_reply->abort();
    m_reply->deleteLater();
    // Cleared so that `next()` and `transportFailure` see a released stream and report a
    // cancellation unless a timer expired.
    m_reply = nullptr;
}

void ArtifactStream::restartReceiveTimer()
{
    // Only a positive millisecond count arms the timer; otherwise the silence between chunks is
    // unbounded.
    const int receiveMs = Clock::realMs(m_receiveTimeout);
    if (receiveMs > 0)
        m_receiveTimer->start(receiveMs);
}

void ArtifactStream::start(const QUrl &url)
{
    // Each hop starts clean: the previous reply is released, and status, length and expiry are
    // forgotten.
    release();
    m_expired = Expired::None;
    m_statusCode = 0;
    m_contentLength.reset();

    QNetworkRequest request(url);
    // Manual redirects let `open()` inspect each hop and refuse a downgrade from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Our own timers tell the connect and the receive time-outs apart.
    request.setTransferTimeout(0);
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(kReadBufferBytes);

    // Whichever of `requestSent`, `metaDataChanged` or `readyRead` comes first ends the connect
    // phase; later calls find the timer inactive and do nothing.
    const auto connected = [this] {
        if (m_connectTimer->isActive()) {
            m_connectTimer->stop();
            restartReceiveTimer();
        }
    };
    QObject::connect(m_reply, &QNetworkReply::requestSent, m_context, connected);
    QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_context, connected);
    QObject::connect(m_reply, &QNetworkReply::readyRead, m_context, [this, connected] {
        connected();
        restartReceiveTimer();
    });
    // A non-positive value leaves the connect phase unbounded.
    const int connectMs = Clock::realMs(m_connectTimeout);
    if (connectMs > 0)
        m_connectTimer->start(connectMs);
}

HttpFailure ArtifactStream::failure(HttpFailure::Kind kind, QString message) const
{
    HttpRequest request;
    // Names the first address asked for, not the redirect hop that failed.
    request.path = m_requestedUrl.toString(QUrl::FullyEncoded);
    request.connectTimeout = m_connectTimeout;
    request.receiveTimeout = m_receiveTimeout;
    request.responseType = HttpRequest::ResponseType::Bytes;
    return HttpFailure(std::move(request), kind, std::move(message));
}

HttpFailure ArtifactStream::transportFailure() const
{
    // Expiry is checked first, because the reply a timer aborted carries its own error, which
    // would otherwise be reported instead.
    if (m_expired == Expired::Connect)
        return failure(HttpFailure::Kind::ConnectionTimeout, QStringLiteral("connection timed out"));
    if (m_expired == Expired::Receive)
        return failure(HttpFailure::Kind::ReceiveTimeout, QStringLiteral("receive timed out"));
    if (!m_reply)
        return failure(HttpFailure::Kind::Cancel, QStringLiteral("download cancelled"));
    return failure(failureKindOf(m_reply->error()), m_reply->errorString());
}

bool ArtifactStream::hasBody() const
{
    // An absent `Content-Length` counts as a body: `std::nullopt != 0` is true, so only a declared
    // 0 gives false.
    if (m_statusCode == 204 || m_statusCode == 205)
        return false;
    return m_contentLength != 0;
}

QCoro::Task<> ArtifactStream::open(QUrl url)
{
    m_requestedUrl = url;
    // `hop` counts redirects already followed; a redirect met at hop 5 throws, so at most five are
    // followed.
    for (int hop = 0;; ++hop) {
        if (!url.isValid() || !isWebScheme(url))
            throw failure(HttpFailure::Kind::Unknown, QStringLiteral("unsupported address: ") + url.toString());
        start(url);
        // Waits only for the status and headers; the body is left for `next()`.
        while (m_reply && !m_reply->isFinished()
               && !m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            co_await ReplyActivity(m_reply, m_context);

        const QVariant status = m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
        // A status with a failed transfer underneath (closed mid-body) is no answer either.
        const bool transportFailed = m_reply && m_reply->isFinished() && m_reply->error() != QNetworkReply::NoError
            && static_cast<int>(m_reply->error()) < 200;
        if (!status.isValid() || transportFailed)
            throw transportFailure();
        m_statusCode = status.toInt();

        // A 3xx without `Location` falls through and is thrown as a bad response.
        if (isRedirect(m_statusCode) && m_reply->hasRawHeader("Location")) {
            if (hop >= kMaxRedirects)
                throw failure(HttpFailure::Kind::Unknown, QStringLiteral("too many redirects"));
            // Resolved against the current hop, so a relative `Location` keeps this hop's scheme
            // and host.
            const QUrl next = url.resolved(QUrl(QString::fromUtf8(m_reply->rawHeader("Location"))));
            // An upgrade from http to https is allowed; only the downgrade is refused.
            if (url.scheme() == QLatin1String("https") && next.scheme() == QLatin1String("http"))
                throw failure(HttpFailure::Kind::Unknown, QStringLiteral("insecure redirect"));
            if (!isWebScheme(next))
                throw failure(HttpFailure::Kind::Unknown, QStringLiteral("unsupported redirect"));
            url = next;
            continue;
        }

        if (m_statusCode < 200 || m_statusCode > 299) {
            // The failure carries the status and every header of the refused answer.
            HttpResponse response;
            response.request = failure(HttpFailure::Kind::BadResponse, {}).request();
            response.statusCode = m_statusCode;
            for (const auto &pair : m_reply->rawHeaderPairs())
                response.headers.append(pair);
            // Copied before the call: the order in which its arguments are made is unspecified.
            HttpRequest request = response.request;
            HttpFailure bad(std::move(request), HttpFailure::Kind::BadResponse,
                            QStringLiteral("HTTP ") + QString::number(m_statusCode), std::move(response));
            // Released before throwing; with a status of 400 or more, `release()` deletes the
            // reply without aborting it.
            release();
            throw bad;
        }

        bool known = false;
        // Only a parsed header sets the length; otherwise it stays empty as `start()` left it.
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known)
            m_contentLength = length;
        co_return;
    }
}

QCoro::Task<std::optional<QByteArray>> ArtifactStream::next()
{
    for (;;) {
        if (!m_reply)
            throw transportFailure();
        // Buffered bytes are handed out before the finished state is checked, so data left after
        // the reply finishes is not lost.
        if (m_reply->bytesAvailable() > 0) {
            QByteArray chunk = m_reply->read(kChunkBytes);
            // Reading frees buffer space, so it counts as activity and restarts the silence limit.
            restartReceiveTimer();
            co_return chunk;
        }
        // Both timers stop so that a late time-out cannot abort a reply that has already finished.
        if (m_reply->isFinished()) {
            m_connectTimer->stop();
            m_receiveTimer->stop();
            // A finish with an error, including an abort by a timer, ends the body with a throw
            // rather than an end marker.
            if (m_reply->error() != QNetworkReply::NoError)
                throw transportFailure();
            co_return std::nullopt;
        }
        // Nothing is buffered yet: suspends until the reply signals new data or its end, then
        // checks again.
        co_await ReplyActivity(m_reply, m_context);
    }
}

} // namespace calyra
