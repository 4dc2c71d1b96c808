/*
 * Reduces URLs to origin strings that can be compared.
 */
#include "core/api/url_origin.h"

#include "core/api/base_url.h"

namespace calyra {

QString originOf(const QUrl &url)
{
    // A URL without a host, such as a relative one, gives an empty origin.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    int defaultPort = -1;
    if (scheme == QLatin1String("http"))
        defaultPort = 80;
    else if (scheme == QLatin1String("https"))
        defaultPort = 443;
    else
        return {};
    return scheme + QLatin1String("://") + url.host() + QLatin1Char(':') + QString::number(url.port(defaultPort));
}

QString serverOrigin(const QString &serverUrl)
{
    return originOf(QUrl(normalizeBaseUrl(serverUrl), QUrl::TolerantMode));
}

} // namespace calyra
