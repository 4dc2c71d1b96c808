#pragma once

#include <QString>

namespace calyra::demo {

// LRC text ("[mm:ss.xx]words" lines, with a few tag lines on top) spread over the duration.
[[nodiscard]] QString syncedLyrics(const QString &title, const QString &artist, qint64 durationMs, quint32 seed);
[[nodiscard]] QString plainLyrics(quint32 seed);

} // namespace calyra::demo
