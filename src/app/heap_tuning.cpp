#include "app/heap_tuning.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace calyra {

void tuneHeap()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, maxHeapArenas);
    mallopt(M_MMAP_THRESHOLD, int(largeBlockBytes));
#endif
}

} // namespace calyra
