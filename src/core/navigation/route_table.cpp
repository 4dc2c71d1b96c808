/*
 * Maps location strings to named routes and back, using one fixed table. matchLocation splits off
 * and decodes the query, normalises the path, then compares it segment by segment against each
 * pattern. Segments starting with ':' capture a decoded parameter. locationOfRoute walks the same
 * table the other way, filling parameters in with percent-encoding.
 */
#include "core/navigation/route_table.h"

#include <QUrl>
#include <QUrlQuery>

namespace calyra {

namespace {

QStringList segmentsOf(const QString &path)
{
    // Empty parts are skipped: "//catalog//" gives ["catalog"], and "/" gives an empty list.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool isParameter(const QString &segment)
{
    return segment.startsWith(QLatin1Char(':'));
}

} // namespace

const QList<RouteDefinition> &routeTable()
{
    // Built once on first use. Matching takes the first fitting entry. "/catalog/album" has two
    // segments, so it matches "/catalog/:id" with id "album", not the album route.
    static const QList<RouteDefinition> routes{
        {QStringLiteral("/"), QStringLiteral("splash"), false},
        {QStringLiteral("/home"), QStringLiteral("home"), true},
        {QStringLiteral("/catalog"), QStringLiteral("catalog"), true},
        {QStringLiteral("/catalog/:id"), QStringLiteral("track-detail"), true},
        {QStringLiteral("/catalog/album/:id"), QStringLiteral("album-detail"), true},
        {QStringLiteral("/search"), QStringLiteral("search"), true},
        {QStringLiteral("/library"), QStringLiteral("library"), true},
        {QStringLiteral("/library/playlist/:id"), QStringLiteral("playlist-detail"), true},
        {QStringLiteral("/settings"), QStringLiteral("settings"), true},
        {QStringLiteral("/tessel"), QStringLiteral("tessel"), true},
        {QStringLiteral("/player"), QStringLiteral("player"), true},
        {QStringLiteral("/login"), QStringLiteral("login"), false},
    };
    return routes;
}

RouteMatch matchLocation(const QString &location)
{
    RouteMatch match;
    match.location = location;
    // Only the first '?' splits: everything after it is the query.
    const qsizetype queryStart = location.indexOf(QLatin1Char('?'));
    QString path = queryStart < 0 ? location : location.left(queryStart);
    if (queryStart >= 0) {
        const QUrlQuery query(location.mid(queryStart + 1));
        // QVariantMap::insert replaces, so for a repeated key the later item wins.
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
            match.query.insert(key, value);
    }
    // Trailing slashes are stripped but a lone "/" is kept. An empty location keeps an empty path,
    // whose empty segment list matches "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    match.path = path;

    const QStringList segments = segmentsOf(path);
    for (const RouteDefinition &route : routeTable()) {
        const QStringList pattern = segmentsOf(route.pattern);
        if (pattern.size() != segments.size())
            continue;
        QVariantMap params;
        bool same = true;
        for (qsizetype i = 0; i < pattern.size() && same; ++i) {
            // A parameter segment always matches and captures its decoded text. "/catalog/a%20b"
            // gives id "a b".
            if (isParameter(pattern[i]))
                params.insert(pattern[i].mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8()));
            else
                same = pattern[i] == segments[i];
        }
        if (!same)
            continue;
        // The first route that fits is taken; later entries are not tried.
        match.name = route.name;
        match.params = params;
        match.inShell = route.inShell;
        break;
    }
    return match;
}

QString locationOfRoute(const QString &name, const QVariantMap &params)
{
    for (const RouteDefinition &route : routeTable()) {
        if (route.name != name)
            continue;
        // The root pattern has no segments, so the loop would build an empty string, which callers
        // read as failure.
        if (route.pattern == QLatin1String("/"))
            return route.pattern;
        QString location;
        for (const QString &segment : segmentsOf(route.pattern)) {
            QString value = segment;
            if (isParameter(segment)) {
                value = params.value(segment.mid(1)).toString();
                // A missing parameter, or one whose text is empty, yields no location. Extra
                // parameters are ignored.
                if (value.isEmpty())
                    return {};
                // Encoding keeps a value within one segment: "a/b" becomes "a%2Fb".
                value = QString::fromLatin1(QUrl::toPercentEncoding(value));
            }
            location += QLatin1Char('/') + value;
        }
        return location;
    }
    return {};
}

} // namespace calyra
