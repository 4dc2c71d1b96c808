#include "app/heap_tuning.h"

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
int heapArenas()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    malloc_info(0, out);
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

class HeapTuningTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Threads that allocate at the same time, as mpv's do for every file, share the few arenas.
    void concurrentThreadsShareTheArenas()
    {
#if !defined(__GLIBC__)
        QSKIP("glibc's arenas only");
#else
        tuneHeap();
        constexpr int threads = 8;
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

    // A large block freed does not move later large blocks into the heap, where their pages would
    // stay after they are freed.
    void largeBlocksKeepMappingsOfTheirOwn()
    {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("glibc's allocator only (a sanitizer brings its own)");
#else
        // Touched through volatile, so the compiler cannot leave the allocations out.
        const auto allocate = [](size_t bytes) {
            auto *block = static_cast<volatile char *>(std::malloc(bytes));
            block[0] = 1;
            return const_cast<char *>(block);
        };
        tuneHeap();
        // Without a fixed threshold, this raises glibc's to 24 MiB.
        std::free(allocate(24 * 1024 * 1024));
        const size_t mappedBefore = mallinfo2().hblkhd;
        // Larger than what the heap has free, so it is either mapped or grows the heap.
        char *block = allocate(16 * 1024 * 1024);
        const size_t mappedWith = mallinfo2().hblkhd;
        std::free(block);
        QCOMPARE_GE(mappedWith, mappedBefore + 16 * 1024 * 1024);
        QCOMPARE(mallinfo2().hblkhd, mappedBefore);
#endif
    }
};

CALYRA_TEST_APPLESS_MAIN(HeapTuningTest)
#include "tst_heap_tuning.moc"
