/*
 * Builds a request's URL string and manages its header list, matching header names without case.
 */
#include "core/api/http_request.h"

namespace calyra {

QString joinUrl(const QString &baseUrl, const QString &path)
{
    if (path.startsWith(QLatin1String("http:")) || path.startsWith(QLatin1String("https:")))
        return path;
    QString url = baseUrl + path;
    const auto parts = url.split(QStringLiteral(":/"));
    if (parts.size() == 2)
        url = parts[0] + QStringLiteral(":/") + QString(parts[1]).replace(QStringLiteral("//"), QStringLiteral("/"));
    return url;
}

QString HttpRequest::urlString() const
{
    QString url = joinUrl(baseUrl, path);
    if (!query.isEmpty()) {
        QStringList pairs;
        pairs.reserve(query.size());
        // Each key and value is percent-encoded ("a b" becomes "a%20b"); a URL already holding '?'
        // gets the pairs after '&'.
        for (const auto &[key, value] : query)
            pairs << QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
        url += (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + pairs.join(QLatin1Char('&'));
    }
    return url;
}

QUrl HttpRequest::url() const
{
    return QUrl(urlString(), QUrl::TolerantMode);
}

QByteArray findHeader(const QList<QPair<QByteArray, QByteArray>> &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray HttpRequest::header(QByteArrayView name) const
{
    return findHeader(headers, name);
}

bool HttpRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Every case-insensitive match is removed first, so setting "accept" replaces "Accept" and the
    // entry moves to the end of the list.
    removeHeader(name);
    headers.append({name, value});
}

void HttpRequest::removeHeader(QByteArrayView name)
{
    headers.removeIf([&](const Header &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace calyra
