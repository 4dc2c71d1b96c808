#include "app/heap_arenas.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace calyra {

void limitHeapArenas()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, maxHeapArenas);
#endif
}

} // namespace calyra
