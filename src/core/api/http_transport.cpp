/*
 * Sends HTTP requests over a QNetworkAccessManager and turns each result into an HttpResponse or
 * an HttpFailure. sendRequest loops once per redirect hop. On each hop, start() issues the reply
 * with Qt's own redirects and time-outs off, and local timers and slots enforce the connect and
 * receive time-outs and the body limit while data is buffered. Once the reply finishes, the hop is
 * classified in a fixed order. Only the final answer is decoded, by decodeBody; failureKindOf maps
 * transport errors to failure kinds.
 */
#include "core/api/http_transport.h"

#include "core/api/http_failure.h"
#include "core/reactive/next_emission.h"
#include "core/utils/clock.h"
#include "core/utils/media_urls.h"

#include <qcoro/qcorofuture.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

namespace calyra {

namespace {

// Hops count from 0, so five redirects are followed and a redirect on the sixth request throws.
constexpr int kMaxRedirects = 5;
// Below this size parsing costs less than handing the work to another thread.
constexpr qsizetype kWorkerParseThreshold = 256 * 1024;

// Both timers abort the reply, which then ends as a plain cancellation; this records which one
// fired.
enum class Expired { None, Connect, Receive };

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct ReplyDeleter
{
    // Aborting an unfinished reply stops its transfer whenever a hop is left early, by a throw or
    // by destruction of the coroutine; deletion is deferred to the event loop.
    void operator()(QNetworkReply *reply) const
    {
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

QNetworkReply *start(QNetworkAccessManager &network, const HttpRequest &request, const QUrl &url)
{
    QNetworkRequest qrequest(url);
    qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Transfer time-outs are ours (connect and receive are told apart).
    qrequest.setTransferTimeout(0);
    for (const auto &[name, value] : request.headers)
        qrequest.setRawHeader(name, value);
    // HEAD goes through head(); every other method is a custom request, sent with an empty body
    // when none is set.
    if (request.method == "HEAD")
        return network.head(qrequest);
    return network.sendCustomRequest(qrequest, request.method, request.body.value_or(QByteArray()));
}

} // namespace

HttpFailure::Kind failureKindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return HttpFailure::Kind::BadCertificate;
    case QNetworkReply::OperationCanceledError:
        return HttpFailure::Kind::Cancel;
    default:
        break;
    }
    // Qt's codes 1–99 are network errors and 101–199 proxy errors; codes from 200 up are content,
    // protocol and server errors and land in Unknown.
    if (error > 0 && error < 200)
        return HttpFailure::Kind::ConnectionError; // network and proxy layer
    return HttpFailure::Kind::Unknown;
}

QCoro::Task<JsonValue> decodeBody(QByteArray body)
{
    const bool blank = std::all_of(body.cbegin(), body.cend(), [](char c) { return QChar::isSpace(uchar(c)); });
    if (blank)
        co_return JsonValue::fromQJson(QJsonValue(QJsonValue::Null));
    std::optional<JsonValue> parsed;
    if (body.size() < kWorkerParseThreshold)
        parsed = JsonValue::tryParse(body);
    else {
        // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
        auto parse = [body] { return JsonValue::tryParse(body); };
        auto future = QtConcurrent::run(parse);
        parsed = co_await future;
    }
    if (parsed)
        co_return *parsed;
    // A body that fails to parse, such as an HTML error page, is kept as its UTF-8 text.
    co_return JsonValue::fromString(QString::fromUtf8(body));
}

QCoro::Task<HttpResponse> sendRequest(QNetworkAccessManager &network, HttpRequest request)
{
    QUrl url = request.url();
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw HttpFailure(request, HttpFailure::Kind::Unknown, QStringLiteral("invalid URL: ") + url.toString());

    // Headers, method and body live outside the loop because a redirect may strip credentials,
    // switch to GET or drop the body for every later hop; each hop rebuilds its wire request from
    // them.
    QList<HttpRequest::Header> headers = request.headers;
    QByteArray method = request.method;
    std::optional<QByteArray> body = request.body;
    // Cross-origin checks compare each redirect target with this first URL, not with the previous
    // hop.
    const QUrl origin = url;

    for (int hop = 0;; ++hop) {
        HttpRequest wire = request;
        wire.headers = headers;
        wire.method = method;
        wire.body = body;
        ReplyPtr reply(start(network, wire, url));
        QPointer<QNetworkReply> guard(reply.get());

        Expired expired = Expired::None;
        QTimer connectTimer;
        connectTimer.setSingleShot(true);
        QTimer receiveTimer;
        receiveTimer.setSingleShot(true);
        const int receiveMs = Clock::realMs(request.receiveTimeout);
        QObject::connect(&connectTimer, &QTimer::timeout, reply.get(), [&] {
            expired = Expired::Connect;
            guard->abort();
        });
        QObject::connect(&receiveTimer, &QTimer::timeout, reply.get(), [&] {
            expired = Expired::Receive;
            guard->abort();
        });
        // The first sign of progress (request sent, headers or data) swaps the connect timer for
        // the receive timer; connectTimer is inactive afterwards, so the swap happens once. With a
        // connect time-out of 0 the receive timer first starts at readyRead.
        const auto connected = [&] {
            if (connectTimer.isActive()) {
                connectTimer.stop();
                if (receiveMs > 0)
                    receiveTimer.start(receiveMs);
            }
        };
        bool tooLarge = false;
        // Example: with maxBodyBytes 1000, a Content-Length of 1500 aborts at the headers; without
        // Content-Length the header reads 0, and only the running byte count in readyRead can trip
        // the limit.
        const auto refuseAbove = [&](qint64 bytes) {
            if (!request.maxBodyBytes || bytes <= *request.maxBodyBytes)
                return false;
            tooLarge = true;
            guard->abort();
            return true;
        };
        QObject::connect(reply.get(), &QNetworkReply::requestSent, reply.get(), connected);
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
            connected();
            refuseAbove(guard->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        });
        QByteArray received;
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
            connected();
            // Counts what would be held after this read, so the buffer never grows past the limit.
            if (tooLarge || refuseAbove(received.size() + guard->bytesAvailable()))
                return;
            if (receiveMs > 0)
                receiveTimer.start(receiveMs); // inactivity between chunks
            // Read as it comes into one buffer sized from Content-Length plus the JSON parser's
            // padding, so a large answer is neither concatenated at the end nor copied to parse.
            if (received.isEmpty()) {
                const qint64 length = guard->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                if (length > 0 && length < (qint64(1) << 31) - JsonValue::paddingBytes)
                    received.reserve(qsizetype(length) + JsonValue::paddingBytes);
            }
            received.append(guard->readAll());
        });
        const int connectMs = Clock::realMs(request.connectTimeout);
        if (connectMs > 0)
            connectTimer.start(connectMs);

        // A reply that has already finished will not emit finished again, so waiting for it would
        // never resume.
        if (!reply->isFinished())
            co_await nextEmission(reply.get(), &QNetworkReply::finished);
        // Stopped so that neither timer aborts the finished reply while this hop is still being
        // processed.
        connectTimer.stop();
        receiveTimer.stop();

        // All aborts of our own end in a cancel error, so these flags are tested before the
        // reply's error.
        if (tooLarge)
            throw HttpFailure(request, HttpFailure::Kind::Cancel,
                              QStringLiteral("answer larger than %1 bytes").arg(*request.maxBodyBytes));
        if (expired == Expired::Connect)
            throw HttpFailure(request, HttpFailure::Kind::ConnectionTimeout, QStringLiteral("connection timed out"));
        if (expired == Expired::Receive)
            throw HttpFailure(request, HttpFailure::Kind::ReceiveTimeout, QStringLiteral("receive timed out"));

        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const auto error = reply->error();
        // A status with a failed transfer (closed mid-body) is a connection failure, not an answer.
        const bool transportFailed = error != QNetworkReply::NoError && (error < 200 || !statusAttribute.isValid());
        if (transportFailed)
            throw HttpFailure(request, failureKindOf(error), reply->errorString());

        HttpResponse response;
        response.request = request;
        response.statusCode = statusAttribute.toInt();
        for (const auto &pair : reply->rawHeaderPairs())
            response.headers.append(pair);

        // A 3xx without Location is not followed and then fails the status check below.
        if (isRedirect(response.statusCode) && reply->hasRawHeader("Location")) {
            if (!request.followRedirects)
                throw HttpFailure(request, HttpFailure::Kind::Unknown, QStringLiteral("redirect refused"));
            if (hop >= kMaxRedirects)
                throw HttpFailure(request, HttpFailure::Kind::Unknown, QStringLiteral("too many redirects"));
            // Location may be relative, so it is resolved against the current hop's URL.
            const QUrl next = url.resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
            if (next.scheme() == QLatin1String("http") && url.scheme() == QLatin1String("https"))
                throw HttpFailure(request, HttpFailure::Kind::Unknown, QStringLiteral("insecure redirect"));
            if (next.scheme() != QLatin1String("http") && next.scheme() != QLatin1String("https"))
                throw HttpFailure(request, HttpFailure::Kind::Unknown, QStringLiteral("unsupported redirect"));
            // 303 always becomes a body-less GET, and 301 or 302 does so only for POST; 307 and
            // 308 keep the method and body.
            if (response.statusCode == 303
                || ((response.statusCode == 301 || response.statusCode == 302) && method == "POST")) {
                method = "GET";
                body.reset();
            }
            if (!isSameOrigin(next, origin)) {
                // A body is the caller's data for this server alone (a refresh token, a playlist).
                if (body)
                    throw HttpFailure(request, HttpFailure::Kind::Unknown,
                                      QStringLiteral("cross-origin redirect refused"));
                // Stripped headers stay stripped for every later hop, even one that returns to the
                // origin.
                headers.removeIf([](const HttpRequest::Header &h) {
                    return h.first.compare("Authorization", Qt::CaseInsensitive) == 0
                        || h.first.compare("Cookie", Qt::CaseInsensitive) == 0;
                });
            }
            url = next;
            continue;
        }

        // Data still buffered in the reply after finished is appended before the reply is
        // released.
        received.append(reply->readAll());
        QByteArray bytes = std::move(received);
        reply.reset();
        if (request.responseType == HttpRequest::ResponseType::Bytes)
            response.bytes = bytes;
        else
            response.data = co_await decodeBody(std::move(bytes));

        // Statuses outside 200–299 (1xx included) are thrown only after decoding, so the failure
        // carries the decoded body.
        if (response.statusCode < 200 || response.statusCode > 299) {
            const QString message = QStringLiteral("HTTP ") + QString::number(response.statusCode);
            throw HttpFailure(request, HttpFailure::Kind::BadResponse, message, std::move(response));
        }
        co_return response;
    }
}

} // namespace calyra
