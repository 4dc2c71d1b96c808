#pragma once

namespace calyra {

// glibc gives each new thread a heap arena of its own, up to eight per core, and keeps what is
// freed in an arena for that arena's later use. mpv starts fresh threads for every file, so each
// track's buffers end up spread over a dozen arenas that all stay resident: +150 MiB after a few
// minutes of short tracks. Two arenas are plenty for a player. Call before any thread starts.
void limitHeapArenas();

// The highest number of arenas limitHeapArenas() leaves the process.
inline constexpr int maxHeapArenas = 2;

} // namespace calyra
