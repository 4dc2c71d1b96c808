#pragma once

#include "core/audio/audio_backend.h"

#include <chrono>
#include <functional>

struct mpv_handle;

namespace calyra {

// mpv's playlist through its commands, entries named by their playlist entry id.

// Adds `source` ("replace" empties the playlist first, "append" adds at its end) with its headers
// and start position as options of this entry alone; the new entry's id, or 0 when mpv refused.
[[nodiscard]] qint64 mpvLoadFile(mpv_handle *mpv, const AudioSource &source, const char *mode,
                                 std::chrono::milliseconds start);

// Whether mpv opens the next entry while the current one still plays. It opens it with the
// current entry's options, headers included, not with the next entry's own. False when refused.
bool mpvSetPrefetch(mpv_handle *mpv, bool enabled);

// Removes every entry whose id `match` accepts.
void mpvRemoveEntries(mpv_handle *mpv, const std::function<bool(qint64)> &match);

} // namespace calyra
