/*
 * Holds one track's lyrics text and whether it is LRC, and splits it into lyric lines on demand.
 * fromJson reads a strict text and a strict boolean. lines() picks the LRC parser or the plain
 * splitter by that flag.
 */
#include "core/models/track_lyrics.h"

#include "core/models/json_field_rules.h"
#include "core/models/json_type_error.h"
#include "core/models/lrc.h"

namespace calyra {

TrackLyrics TrackLyrics::fromJson(const JsonValue &object)
{
    if (!object.isObject())
        throw JsonTypeError("TrackLyrics", "an object", object.type());
    const JsonValue synced = object["synced"];
    // Only the boolean true counts: "true" or 1 from a sloppy server must not turn on LRC parsing.
    return TrackLyrics(json_rules::strictText(object["lyrics"], "TrackLyrics.lyrics"),
                       synced.isBool() && synced.toBool());
}

bool TrackLyrics::hasLyrics() const
{
    // Whitespace-only text counts as no lyrics.
    return m_lyrics && !m_lyrics->trimmed().isEmpty();
}

QList<LyricLine> TrackLyrics::lines() const
{
    // Absent lyrics parse as empty text.
    const QString text = m_lyrics.value_or(QString());
    return m_synced ? parseLrc(text) : plainLines(text);
}

QList<LyricLine> TrackLyrics::plainLines(const QString &text)
{
    QList<LyricLine> lines;
    // Trimming each piece also strips the \r of \r\n endings, and blank lines are dropped.
    // "a\r\n\r\nb" gives two lines, both timed at 0.
    for (const QStringView piece : QStringView(text).split(u'\n')) {
        const QStringView line = piece.trimmed();
        if (!line.isEmpty())
            lines.append(LyricLine{std::chrono::milliseconds(0), line.toString()});
    }
    return lines;
}

} // namespace calyra
