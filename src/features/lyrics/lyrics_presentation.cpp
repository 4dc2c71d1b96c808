/*
 * Pure helpers for the lyrics view: how the lyrics are shown, which line matches a playback
 * position, and where to scroll for that line.
 */
#include "features/lyrics/lyrics_presentation.h"

#include <algorithm>

namespace calyra {

namespace {

constexpr double nominalLineHeight = 60;
constexpr double activeLineInset = 80;

} // namespace

LyricsPresentation lyricsPresentation(const TrackLyrics &lyrics)
{
    if (!lyrics.hasLyrics() || lyrics.lines().isEmpty())
        return LyricsPresentation::Unavailable;
    return lyrics.synced() ? LyricsPresentation::Synced : LyricsPresentation::Plain;
}

int activeLyricIndex(const QList<LyricLine> &lines, qint64 positionMs)
{
    int active = -1;
    for (int i = 0; i < lines.size(); ++i) {
        // Stops at the first later line, so it relies on lines in time order; equal times end on
        // the last of them.
        if (lines[i].time.count() > positionMs)
            break;
        active = i;
    }
    return active;
}

double lyricScrollOffset(int index, double maxOffset)
{
    // Index 5 gives 300 − 80 = 220, then clamped; a negative maxOffset clamps everything to 0.
    return std::clamp(index * nominalLineHeight - activeLineInset, 0.0, std::max(0.0, maxOffset));
}

} // namespace calyra
