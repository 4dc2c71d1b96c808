/*
 * Maps cover and stream references from the server onto the configured base, and decides when a
 * media request may carry the bearer token. Both public builders share mediaUrl. It keeps absolute
 * URLs on other hosts, rebuilds loopback URLs on the base's scheme, host and port, and otherwise
 * appends a path or a prefixed name to the base. resolveStreamUrl chooses a track's reference
 * before that step. mediaRequestHeaders adds the token only for the server's own origin.
 */
#include "core/utils/media_urls.h"

#include "core/api/base_url.h"
#include "core/api/url_origin.h"
#include "core/utils/uri_format_exception.h"

namespace calyra {

namespace {

const QString coverPrefix = QStringLiteral("/api/calyra/apps/v2/covers/");
const QString streamPrefix = QStringLiteral("/api/calyra/apps/v2/stream/");

bool isLoopbackHost(const QString &host)
{
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1");
}

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    return -1;
}

QUrl parseOrThrow(const QString &text)
{
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        throw UriFormatException(QStringLiteral("Invalid URI: %1").arg(url.errorString()));
    return url;
}

// The server sees itself on its loopback address; the client reaches it through the
// configured base instead.
QString rebaseLoopbackUrl(const QString &base, const QUrl &loopback)
{
    const QUrl baseUrl = parseOrThrow(base);
    QUrl rebuilt = loopback;
    rebuilt.setUserInfo(QString());
    rebuilt.setScheme(baseUrl.scheme());
    rebuilt.setHost(baseUrl.host());
    const int port = baseUrl.port();
    rebuilt.setPort(port != defaultPort(baseUrl.scheme()) ? port : -1);
    return rebuilt.toString(QUrl::FullyEncoded);
}

QString mediaUrl(const QString &base, const QString &raw, const QString &prefix)
{
    QString s = raw.trimmed();
    if (s.startsWith(QLatin1String("http://")) || s.startsWith(QLatin1String("https://"))) {
        const QUrl url = parseOrThrow(s);
        if (isLoopbackHost(url.host()))
            return rebaseLoopbackUrl(base, url);
        return s;
    }
    if (s.startsWith(QLatin1Char('/')))
        return base + s;
    return base + prefix + s;
}

} // namespace

QString coverUrl(const QString &base, const QString &raw)
{
    return mediaUrl(base, raw, coverPrefix);
}

QString streamUrl(const QString &base, const QString &raw)
{
    return mediaUrl(base, raw, streamPrefix);
}

QString resolveStreamUrl(const QString &base, const std::optional<QString> &trackStreamUrl, const QString &trackId)
{
    QString chosen = trackId;
    // A blank stream URL names nothing to play, so it falls back to the id like an empty one.
    if (trackStreamUrl && !trackStreamUrl->trimmed().isEmpty()) {
        // A valid loopback URL leaves the track id as the choice. A relative path or a URL on
        // another host is kept as given.
        const QUrl parsed(trackStreamUrl->trimmed(), QUrl::TolerantMode);
        if (!parsed.isValid() || !isLoopbackHost(parsed.host()))
            chosen = *trackStreamUrl;
    }
    return streamUrl(base, chosen);
}

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    const QString origin = originOf(a);
    // Two URLs that have no origin never match.
    return !origin.isEmpty() && origin == originOf(b);
}

QMap<QString, QString> mediaRequestHeaders(const QString &serverUrl, const std::optional<QString> &token,
                                           const QString &mediaUrl)
{
    // A missing or empty token sends no headers at all.
    if (!token || token->isEmpty())
        return {};
    if (!isSameOrigin(QUrl(normalizeBaseUrl(serverUrl), QUrl::TolerantMode), QUrl(mediaUrl, QUrl::TolerantMode)))
        return {};
    return {{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token}};
}

} // namespace calyra
