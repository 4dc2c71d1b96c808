#pragma once

#include "core/json/json_value.h"
#include "core/models/track.h"

#include <QList>
#include <QString>

#include <optional>

namespace calyra {

// One album; its detail answer also carries the tracks.
class Album
{
public:
    struct Fields
    {
        QString id{};
        QString title{};
        QString artist{};
        std::optional<QString> coverFile{};
        std::optional<QString> coverUrl{};
        qint64 trackCount = 0;
        qint64 durationMs = 0;
        QList<Track> tracks{};
    };

    Album() = default;
    explicit Album(Fields fields)
        : m_fields(std::move(fields))
    {
    }

    // Throws JsonTypeError when a strict field has the wrong kind or `object` is not an object.
    [[nodiscard]] static Album fromJson(const JsonValue &object);

    [[nodiscard]] const QString &id() const { return m_fields.id; }
    [[nodiscard]] const QString &title() const { return m_fields.title; }
    [[nodiscard]] const QString &artist() const { return m_fields.artist; }
    [[nodiscard]] const std::optional<QString> &coverFile() const { return m_fields.coverFile; }
    [[nodiscard]] const std::optional<QString> &coverUrl() const { return m_fields.coverUrl; }
    [[nodiscard]] qint64 trackCount() const { return m_fields.trackCount; }
    [[nodiscard]] qint64 durationMs() const { return m_fields.durationMs; }
    [[nodiscard]] const QList<Track> &tracks() const { return m_fields.tracks; }

    // The album's own duration when the server gives one, else the sum over its tracks.
    [[nodiscard]] qint64 totalDurationMs() const;

private:
    Fields m_fields;
};

// Every element must be an object and a readable album, or the whole list fails.
[[nodiscard]] QList<Album> readAlbumList(const JsonValue &list);

} // namespace calyra
