#include "driver/heap_tuning.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// The heap reserves this much address space ahead when it grows; only what is touched
// becomes memory, but the reservation keeps the whole heap in one advised mapping.
constexpr int kTopPad = 1 << 30;

}  // namespace

void TuneHeapForOneLargeTree() {
  // Large blocks (the source text, growing vectors) come from the heap, and freed memory stays
  // there: later allocations reuse pages already touched instead of faulting in fresh ones.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, kTopPad);

  // Make the heap grow once by the pad, then ask for huge pages on that whole range: one page
  // fault then maps 2 MiB instead of 4 KiB, and the tree touches a hundred megabytes.
  char* const before = static_cast<char*>(sbrk(0));
  void* const block = std::malloc(kHugePage);
  char* const after = static_cast<char*>(sbrk(0));
  if (block != nullptr && before != reinterpret_cast<char*>(-1) && after > before) {
    const auto start = (reinterpret_cast<uintptr_t>(before) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = reinterpret_cast<uintptr_t>(after) & ~(kHugePage - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  }
  std::free(block);
}
