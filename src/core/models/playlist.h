#pragma once

#include "core/json/json_value.h"
#include "core/models/track.h"

#include <QList>
#include <QString>

#include <optional>

namespace calyra {

// One playlist of the signed-in user. `trackCount` and `tracks` are independent: list answers
// carry a count without tracks, the detail answer carries the tracks.
class Playlist
{
public:
    struct Fields
    {
        QString id{};
        QString name{};
        std::optional<QString> coverFile{};
        qint64 trackCount = 0;
        QList<Track> tracks{};
    };

    Playlist() = default;
    explicit Playlist(Fields fields)
        : m_fields(std::move(fields))
    {
    }

    // Throws JsonTypeError when a strict field has the wrong kind or `object` is not an object.
    [[nodiscard]] static Playlist fromJson(const JsonValue &object);

    [[nodiscard]] const QString &id() const { return m_fields.id; }
    [[nodiscard]] const QString &name() const { return m_fields.name; }
    [[nodiscard]] const std::optional<QString> &coverFile() const { return m_fields.coverFile; }
    [[nodiscard]] qint64 trackCount() const { return m_fields.trackCount; }
    [[nodiscard]] const QList<Track> &tracks() const { return m_fields.tracks; }

private:
    Fields m_fields;
};

// Every element must be an object and a readable playlist, or the whole list fails.
[[nodiscard]] QList<Playlist> readPlaylistList(const JsonValue &list);

} // namespace calyra
