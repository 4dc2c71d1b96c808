/*
 * Fetches just the status, headers and first chunk of a GET, following redirects by hand. Each hop
 * issues a GET with automatic redirects off and waits for a status under the connect timeout. It
 * then follows a Location, throws for an error status, or waits up to firstChunkWait for the first
 * bytes before returning. The reply is aborted and scheduled for deletion when its ReplyPtr leaves
 * scope, so the rest of the body is never downloaded.
 */
#include "core/api/http_peek.h"

#include "core/api/http_failure.h"
#include "core/api/http_transport.h"
#include "core/api/reply_activity.h"
#include "core/utils/clock.h"
#include "core/utils/media_urls.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <array>
#include <coroutine>
#include <memory>

namespace calyra {

namespace {

// Hops 0 to 4 may follow a redirect, so five redirects are followed and a sixth redirect response
// fails.
constexpr int kMaxRedirects = 5;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWebScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        // Aborting an unfinished reply stops the transfer; deleteLater avoids deleting the reply
        // while one of its signals may still be on the stack.
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

bool hasStatus(const QNetworkReply &reply)
{
    // The status attribute appears once the headers have arrived, which is what the waits below
    // poll for.
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

} // namespace

QCoro::Task<HttpResponse> peekRequest(QNetworkAccessManager &network, HttpRequest request,
                                      std::chrono::milliseconds firstChunkWait)
{
    QUrl url = request.url();
    QList<HttpRequest::Header> headers = request.headers;
    // Kept to decide whether a later hop leaves the original origin.
    const QUrl origin = url;

    for (int hop = 0;; ++hop) {
        if (!url.isValid() || !isWebScheme(url))
            throw HttpFailure(request, HttpFailure::Kind::Unknown, QStringLiteral("invalid URL: ") + url.toString());
        QNetworkRequest wire(url);
        wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Zero disables Qt's transfer timeout; the two timers below bound the waits instead.
        wire.setTransferTimeout(0);
        for (const auto &[name, value] : headers)
            wire.setRawHeader(name, value);
        ReplyPtr reply(network.get(wire));

        // Owned by the reply: the coroutine may resume inside a timer's signal and end there.
        bool connectExpired = false;
        QNetworkReply *guarded = reply.get();
        // The timer is parented to the reply, so it dies with it. On expiry it records the cause
        // and aborts the reply, which wakes the loop below.
        QTimer *connectTimer = Clock::startTimer(guarded, request.connectTimeout, [&connectExpired, guarded] {
            connectExpired = true;
            guarded->abort();
        });
        while (!reply->isFinished() && !hasStatus(*reply))
            co_await ReplyActivity(guarded);
        connectTimer->stop();

        // No status means the reply finished without headers. That is a timeout if the timer
        // fired, and otherwise the network error mapped to a failure kind.
        if (!hasStatus(*reply)) {
            if (connectExpired)
                throw HttpFailure(request, HttpFailure::Kind::ConnectionTimeout,
                                  QStringLiteral("connection timed out"));
            throw HttpFailure(request, failureKindOf(reply->error()), reply->errorString());
        }

        HttpResponse response;
        response.request = request;
        response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const auto &pair : reply->rawHeaderPairs())
            response.headers.append(pair);

        // A redirect status without a Location header is handled as an ordinary response.
        if (isRedirect(response.statusCode) && reply->hasRawHeader("Location")) {
            if (hop >= kMaxRedirects)
                throw HttpFailure(request, HttpFailure::Kind::Unknown, QStringLiteral("too many redirects"));
            const QUrl next = url.resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
            // A downgrade from https to http is refused.
            if (next.scheme() == QLatin1String("http") && url.scheme() == QLatin1String("https"))
                throw HttpFailure(request, HttpFailure::Kind::Unknown, QStringLiteral("insecure redirect"));
            if (!isSameOrigin(next, origin)) {
                // Credentials are dropped once the chain leaves the original origin and stay
                // dropped for later hops, even if a hop returns to that origin.
                headers.removeIf([](const HttpRequest::Header &h) {
                    return h.first.compare("Authorization", Qt::CaseInsensitive) == 0
                        || h.first.compare("Cookie", Qt::CaseInsensitive) == 0;
                });
            }
            url = next;
            continue;
        }
        // The error response is attached to the failure, so callers can read its status and
        // headers.
        if (response.statusCode >= 400) {
            // Aborted, a reply with an error status reports one error too many; deleting it is enough.
            reply.release()->deleteLater();
            const QString message = QStringLiteral("HTTP ") + QString::number(response.statusCode);
            throw HttpFailure(request, HttpFailure::Kind::BadResponse, message, std::move(response));
        }

        // Only the first chunk is waited for, and not for long; the transfer is cut either way.
        QTimer *chunkTimer = Clock::startTimer(guarded, firstChunkWait, [guarded] { guarded->abort(); });
        while (!reply->isFinished() && reply->bytesAvailable() == 0)
            co_await ReplyActivity(guarded);
        chunkTimer->stop();
        // After an abort the reply may already be closed; in that case bytes stays empty.
        if (reply->isOpen())
            response.bytes = reply->read(reply->bytesAvailable());
        // Leaving this scope destroys the ReplyPtr, which aborts the unfinished transfer.
        co_return response;
    }
}

} // namespace calyra
