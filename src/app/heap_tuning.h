#pragma once

#include <cstddef>

namespace calyra {

// Two settings of glibc's allocator for a long-running player. Call before any thread starts.
//
// Arenas: glibc gives each new thread a heap arena of its own, up to eight per core, and keeps what
// is freed in an arena for that arena's later use. mpv starts fresh threads for every file, so each
// track's buffers end up spread over a dozen arenas that all stay resident: +150 MiB after a few
// minutes of short tracks. Two arenas are plenty for a player.
//
// Large blocks: glibc raises the size from which a block gets a mapping of its own to the largest
// mapped block freed so far (up to 32 MiB). Once a large answer has been read, the next answers'
// buffers come from the heaps instead, and what they leave there stays resident: 5 to 10 MB more
// with a 100,000-track list, varying from run to run. A fixed threshold keeps every large block in
// a mapping that is returned as it is freed.
void tuneHeap();

// The highest number of arenas tuneHeap() leaves the process.
inline constexpr int maxHeapArenas = 2;
// Blocks from this size on get a mapping of their own (glibc's default, kept fixed).
inline constexpr std::size_t largeBlockBytes = 128 * 1024;

} // namespace calyra
