#include "core/storage/heap_trim.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmora {

void map_large_blocks_apart() {
#if defined(__GLIBC__)
    // A fixed threshold: glibc's own rises after each large free, so the next file content would
    // come from the heap and stay there.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void trim_heap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace velmora
