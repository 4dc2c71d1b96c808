#pragma once

#include "core/models/lyric_line.h"
#include "core/models/track_lyrics.h"

#include <QList>

namespace calyra {

enum class LyricsPresentation { Synced, Plain, Unavailable };

// Time-coded text without one valid tag is unavailable, never shown as plain text.
[[nodiscard]] LyricsPresentation lyricsPresentation(const TrackLyrics &lyrics);

// The last line whose whole-millisecond time is not after `positionMs`; -1 before the first line.
[[nodiscard]] int activeLyricIndex(const QList<LyricLine> &lines, qint64 positionMs);

// Where the list scrolls to bring line `index` into view: lines are taken as 60 high and the
// active one kept 80 below the top, within 0 … `maxOffset`.
[[nodiscard]] double lyricScrollOffset(int index, double maxOffset);

} // namespace calyra
