/*
 * Caps for the image cache: the number of entries and the total bytes.
 */
#pragma once

#include <QtGlobal>

namespace calyra {

inline constexpr int imageCacheMaxEntries = 800;
inline constexpr qint64 imageCacheMaxBytes = 268'435'456; // 256 MiB

} // namespace calyra
