#pragma once

#include "core/json/json_value.h"
#include "core/models/lyric_line.h"

#include <QList>
#include <QString>

#include <optional>

namespace calyra {

// The lyrics of one track: LRC text when `synced`, plain text (one line per line break) otherwise.
class TrackLyrics
{
public:
    TrackLyrics() = default;
    TrackLyrics(std::optional<QString> lyrics, bool synced)
        : m_lyrics(std::move(lyrics))
        , m_synced(synced)
    {
    }

    // Throws JsonTypeError when "lyrics" is neither a string nor null, or `object` is not an object.
    [[nodiscard]] static TrackLyrics fromJson(const JsonValue &object);

    [[nodiscard]] const std::optional<QString> &lyrics() const { return m_lyrics; }
    [[nodiscard]] bool synced() const { return m_synced; }

    // Computed on every call.
    [[nodiscard]] bool hasLyrics() const;
    [[nodiscard]] QList<LyricLine> lines() const;

private:
    [[nodiscard]] static QList<LyricLine> plainLines(const QString &text);

    std::optional<QString> m_lyrics;
    bool m_synced = false;
};

} // namespace calyra
