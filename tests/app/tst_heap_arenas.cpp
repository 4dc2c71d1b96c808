/*
 * Checks that limitHeapArenas(), on glibc, keeps the number of malloc arenas at or below
 * maxHeapArenas while eight threads allocate at once. On other C libraries the test is skipped.
 */
#include "app/heap_arenas.h"

#include <QTest>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace calyra;

namespace {

#if defined(__GLIBC__)
// Counts the arenas by counting "<heap nr=" elements in the XML that malloc_info writes into a
// memory stream.
int heapArenas()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    malloc_info(0, out);
    // fclose flushes the stream and sets text and size, so it must come before they are read.
    std::fclose(out);
    const std::string info(text, size);
    std::free(text);
    int count = 0;
    for (auto at = info.find("<heap nr="); at != std::string::npos; at = info.find("<heap nr=", at + 1))
        ++count;
    return count;
}
#endif

} // namespace

class HeapArenasTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Threads that allocate at the same time, as mpv's do for every file, share the few arenas.
    void concurrentThreadsShareTheArenas()
    {
#if !defined(__GLIBC__)
        QSKIP("glibc's arenas only");
#else
        limitHeapArenas();
        constexpr int threads = 8;
        // The barrier makes all eight threads hold their 64 blocks of 16 KiB at the same time
        // before any are freed, so the allocations overlap.
        std::barrier allAllocated(threads);
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([&allAllocated] {
                std::vector<void *> blocks;
                for (int b = 0; b < 64; ++b)
                    blocks.push_back(std::malloc(16 * 1024));
                allAllocated.arrive_and_wait();
                for (void *block : blocks)
                    std::free(block);
            });
        }
        for (std::thread &worker : workers)
            worker.join();
        QCOMPARE_LE(heapArenas(), maxHeapArenas);
#endif
    }
};

CALYRA_TEST_APPLESS_MAIN(HeapArenasTest)
#include "tst_heap_arenas.moc"
