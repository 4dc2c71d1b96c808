#pragma once

#include <QString>
#include <QUrl>

namespace calyra::rest {

inline constexpr QLatin1StringView kApiPrefix("/api/calyra/apps/v2");

// The application API path for `relative` ("/catalog/tracks").
[[nodiscard]] inline QString path(const char *relative)
{
    return QString(kApiPrefix).append(QLatin1StringView(relative));
}

// An identifier as exactly one path segment: a slash in it does not add a level.
[[nodiscard]] inline QString segment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace calyra::rest
