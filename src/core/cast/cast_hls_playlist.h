#pragma once

#include <QByteArray>
#include <QUrl>

#include <optional>

namespace calyra {

// A VOD HLS playlist whose one segment is the whole stream at `segment` (absolute: a relative URI
// would resolve against the playlist's own address). An unknown (or negative) duration is written
// as 99999 seconds.
[[nodiscard]] QByteArray singleSegmentVodPlaylist(const QUrl &segment, std::optional<qint64> durationMs);

} // namespace calyra
