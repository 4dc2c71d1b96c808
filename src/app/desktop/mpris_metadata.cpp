/*
 * Converts session values into the forms MPRIS uses on the wire. Track ids become object paths, an
 * item becomes the Metadata map, and repeat modes convert to and from LoopStatus strings. Each
 * function is pure and holds no state.
 */
#include "app/desktop/mpris_metadata.h"

#include <QStringList>
#include <QUrl>

namespace calyra::mpris {

QDBusObjectPath trackPath(const QString &trackId)
{
    if (trackId.isEmpty())
        return QDBusObjectPath(QString::fromLatin1(noTrackPath));
    QString element;
    const QByteArray bytes = trackId.toUtf8();
    // Works on UTF-8 bytes. For example, "a-b" becomes "a_2db", and "é" (bytes C3 A9) becomes
    // "_c3_a9".
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            element.append(QLatin1Char(static_cast<char>(c)));
        else
            element.append(QStringLiteral("_%1").arg(uint(c), 2, 16, QLatin1Char('0')));
    }
    return QDBusObjectPath(QStringLiteral("/org/calyra/Calyra/track/") + element);
}

QVariantMap metadata(const std::optional<MediaItem> &item, qint64 lengthMs, const QString &coverFile)
{
    if (!item)
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(trackPath({}))}};
    QVariantMap map{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(trackPath(item->id))},
        {QStringLiteral("xesam:title"), item->title},
    };
    if (!item->artist.isEmpty())
        map.insert(QStringLiteral("xesam:artist"), QStringList{item->artist});
    if (item->album && !item->album->isEmpty())
        map.insert(QStringLiteral("xesam:album"), *item->album);
    // MPRIS lengths are in microseconds, so 215000 ms is sent as 215000000.
    if (lengthMs > 0)
        map.insert(QStringLiteral("mpris:length"), lengthMs * 1000);
    // Sent as an encoded file URL, so characters such as spaces in the path are escaped.
    if (!coverFile.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), QUrl::fromLocalFile(coverFile).toString(QUrl::FullyEncoded));
    return map;
}

QString loopStatus(RepeatMode mode)
{
    switch (mode) {
    case RepeatMode::One:
        return QStringLiteral("Track");
    // Group has no LoopStatus of its own, so it reads as Playlist; setting Playlist back gives
    // All, not Group.
    case RepeatMode::Group:
    case RepeatMode::All:
        return QStringLiteral("Playlist");
    case RepeatMode::None:
        break;
    }
    return QStringLiteral("None");
}

std::optional<RepeatMode> repeatModeOf(const QString &loopStatus)
{
    if (loopStatus == QLatin1String("None"))
        return RepeatMode::None;
    if (loopStatus == QLatin1String("Track"))
        return RepeatMode::One;
    if (loopStatus == QLatin1String("Playlist"))
        return RepeatMode::All;
    // Callers treat nullopt as "ignore the request".
    return std::nullopt;
}

} // namespace calyra::mpris
