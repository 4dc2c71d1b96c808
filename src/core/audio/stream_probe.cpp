#include "core/audio/stream_probe.h"

#include "core/utils/clock.h"
#include "core/utils/media_urls.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace calyra {

namespace {

constexpr int maxRedirects = 5;

struct Probe
{
    QNetworkAccessManager *network;
    int timeoutMs;
    QPointer<QObject> context;
    std::function<void(const StreamProbeResult &)> done;
    bool redirected = false;
};

void send(const std::shared_ptr<Probe> &probe, const QUrl &url, const QMap<QString, QString> &headers,
          int redirectsLeft);

void conclude(const std::shared_ptr<Probe> &probe, QNetworkReply *reply, const QUrl &url,
              const QMap<QString, QString> &headers, int redirectsLeft)
{
    // Whatever remains of the answer is of no interest; the context no longer hears from it.
    QObject::disconnect(reply, nullptr, probe->context, nullptr);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    // Deleting a reply still under way aborts it; aborting here, inside its own signal, upsets
    // QNetworkReply.
    reply->deleteLater();
    if (!probe->context)
        return;

    if (status >= 300 && status < 400 && location.isValid() && redirectsLeft > 0) {
        const QUrl target = url.resolved(location);
        if (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https")) {
            probe->redirected = true;
            // The headers may carry the token: never to another origin.
            send(probe, target, isSameOrigin(url, target) ? headers : QMap<QString, QString>{}, redirectsLeft - 1);
            return;
        }
    }
    StreamProbeResult result;
    result.status = status;
    if (status >= 300) {
        result.error = QStringLiteral("The stream server answered HTTP %1").arg(status);
    } else if (status > 0) {
        if (probe->redirected)
            result.redirectedTo = AudioSource{url.toString(QUrl::FullyEncoded), headers};
    } else if (error == QNetworkReply::OperationCanceledError) {
        result.error = QStringLiteral("The stream server did not answer in time");
    } else {
        result.error = QStringLiteral("Could not connect to the stream server: %1").arg(errorText);
    }
    probe->done(result);
}

void send(const std::shared_ptr<Probe> &probe, const QUrl &url, const QMap<QString, QString> &headers,
          int redirectsLeft)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // An inactivity limit that also covers connecting: enough for one tiny request.
    request.setTransferTimeout(probe->timeoutMs);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    request.setRawHeader("Range", "bytes=0-0");
    QNetworkReply *reply = probe->network->get(request);
    // The status line is all we need; a server that ignores the range is not read to the end.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, probe->context, [=] {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            conclude(probe, reply, url, headers, redirectsLeft);
    });
    QObject::connect(reply, &QNetworkReply::finished, probe->context,
                     [=] { conclude(probe, reply, url, headers, redirectsLeft); });
}

} // namespace

void probeStream(QNetworkAccessManager &network, const AudioSource &source, std::chrono::milliseconds timeout,
                 QObject *context, std::function<void(const StreamProbeResult &)> done)
{
    auto probe = std::make_shared<Probe>(Probe{&network, Clock::realMs(timeout), context, std::move(done), false});
    send(probe, QUrl(source.url), source.headers, maxRedirects);
}

} // namespace calyra
