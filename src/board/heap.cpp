#include "board/heap.h"

#include <cstdlib>  // defines __GLIBC__ where glibc is the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zelmora {

void KeepLargeBlocksOutOfTheHeap() {
#if defined(__GLIBC__)
  // A fixed threshold also fixes the trim threshold: freed memory at the heap's top goes back.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}

}  // namespace zelmora
