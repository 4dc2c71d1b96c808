/*
 * Writes a minimal HLS VOD playlist that names one segment covering the whole stream.
 */
#include "core/cast/cast_hls_playlist.h"

namespace calyra {

namespace {

constexpr qint64 kUnknownDurationMs = 99999 * 1000;

} // namespace

QByteArray singleSegmentVodPlaylist(const QUrl &segment, std::optional<qint64> durationMs)
{
    // Example: 61234 ms becomes "61.234", and the target duration is (61234 + 999) / 1000 = 62.
    const qint64 ms = durationMs && *durationMs >= 0 ? *durationMs : kUnknownDurationMs;
    // Whole milliseconds written with integers, so no rounding can creep into the decimals.
    const QByteArray seconds = QByteArray::number(ms / 1000) + '.'
        + QByteArray::number(ms % 1000).rightJustified(3, '0');
    // Rounded up to whole seconds, so the target duration is never below the segment's own length.
    const QByteArray targetDuration = QByteArray::number((ms + 999) / 1000);
    return "#EXTM3U\n"
           "#EXT-X-VERSION:3\n"
           "#EXT-X-PLAYLIST-TYPE:VOD\n"
           "#EXT-X-TARGETDURATION:"
        + targetDuration
        + "\n"
          "#EXT-X-MEDIA-SEQUENCE:0\n"
          "#EXTINF:"
        + seconds + ",\n" + segment.toString(QUrl::FullyEncoded).toUtf8()
        + "\n"
          "#EXT-X-ENDLIST\n";
}

} // namespace calyra
