#include "driver/freed_memory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepLargeBlocksApart() {
#if defined(__GLIBC__)
  // Its default threshold, held fixed: given explicitly, it no longer rises when a block is freed.
  // Measured on the 1M-line benchmark program in compiler mode: with the threshold free to rise,
  // the freed names and findings stayed with the process and the peak while the listing was
  // made was 130.3 MB; with their memory given back, 117.5 MB.
  constexpr int kSmallestMappedBlock = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, kSmallestMappedBlock);
#endif
}
