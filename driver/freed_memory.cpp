#include "driver/freed_memory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepLargeBlocksApart() {
#if defined(__GLIBC__)
  // Its default threshold, held fixed: given explicitly, it no longer rises when a block is freed.
  constexpr int kSmallestMappedBlock = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, kSmallestMappedBlock);
#endif
}
