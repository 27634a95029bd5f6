// The only place that maps memory. Measured on a 2-core VM against the same code taking every
// block from the heap (paired runs, medians of the ratios; page faults from perf stat):
//   - 1M-line mixed program: 20,346 page faults -> 1,688, CPU time 0.73 of the heap's;
//     1M short lines: 16,690 -> 1,204, CPU time 0.66. A fresh small page costs the kernel
//     6-15 us there; as part of a huge page, a fraction of that.
//   - 1,000 programs of 40 lines in one compiler-mode run: mapping every block, so that each
//     program zeroes huge pages of its own, took 3.3 times the heap's CPU time; taking blocks
//     up to 128 KiB from the heap, which the next program reuses, 0.80 times.
#include "text/region.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

std::byte* MapHugePages(size_t size) {
  // The kernel aligns a mapping to a small page only: map one huge page more, cut the ends off.
  const size_t span = size + Region::kHugePage;
  void* const mapped =
      mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + Region::kHugePage - 1) & ~uintptr_t{Region::kHugePage - 1};
  if (aligned != start) munmap(mapped, aligned - start);
  const uintptr_t end = aligned + size;
  if (end != start + span) munmap(reinterpret_cast<void*>(end), start + span - end);
  auto* const data = reinterpret_cast<std::byte*>(aligned);
  // Advice only: where huge pages are off, the memory works the same in small pages.
  madvise(data, size, MADV_HUGEPAGE);
  return data;
}

}  // namespace

Region::Region(size_t bytes, bool zeroed) {
  if (bytes <= kLargestHeapBlock) {
    // Small: a heap block, which a program after this one reuses without fresh pages. Only
    // what is asked to be zeroed is written before use: pages never touched are never faulted.
    const size_t size = bytes == 0 ? 1 : bytes;
    data_ = static_cast<std::byte*>(zeroed ? std::calloc(size, 1) : std::malloc(size));
    if (data_ == nullptr) throw std::bad_alloc();
    size_ = bytes;
    return;
  }
  const size_t pages = bytes / kHugePage + (bytes % kHugePage != 0 ? 1 : 0);
  if (pages > SIZE_MAX / kHugePage - 1) throw std::bad_alloc();
  data_ = MapHugePages(pages * kHugePage);
  size_ = pages * kHugePage;
}

void Region::Release() noexcept {
  if (data_ == nullptr) return;
  if (size_ <= kLargestHeapBlock) {
    std::free(data_);
  } else {
    munmap(data_, size_);
  }
  data_ = nullptr;
  size_ = 0;
}
