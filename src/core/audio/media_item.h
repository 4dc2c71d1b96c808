/*
 * One queue entry as a plain value type. The meta-object system reads its optional fields through
 * accessors that give an empty string, zero or an empty URL when a field is absent.
 */
#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <optional>

namespace calyra {

// What the audio handler knows of one queue entry: enough for screens and the session sync.
struct MediaItem
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString artist MEMBER artist)
    Q_PROPERTY(QString album READ albumText)
    Q_PROPERTY(qint64 durationMs READ durationMs)
    Q_PROPERTY(QUrl artUri READ artUrl)

public:
    QString id;
    QString title;
    QString artist;
    std::optional<QString> album;
    std::optional<std::chrono::milliseconds> duration;
    std::optional<QUrl> artUri;
    bool playable = true;
    QVariantMap extras;

    [[nodiscard]] QString albumText() const { return album.value_or(QString()); }
    // An unknown duration reads as 0 ms, like a known zero length.
    [[nodiscard]] qint64 durationMs() const { return duration ? duration->count() : 0; }
    [[nodiscard]] QUrl artUrl() const { return artUri.value_or(QUrl()); }

    // Compares every field, extras included.
    friend bool operator==(const MediaItem &, const MediaItem &) = default;
};

} // namespace calyra
