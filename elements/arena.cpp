/*
 * Bump allocation: each size is rounded up to max_align_t's alignment and cut from the current
 * block.
 */
#include "elements/arena.h"

#include <algorithm>

void* ElementArena::Allocate(size_t size) {
  constexpr size_t kAlign = alignof(std::max_align_t);
  size = (size + kAlign - 1) / kAlign * kAlign;
  if (size > left_) {
    // A request larger than kBlock gets a block of exactly its own size.
    const size_t blockSize = std::max(kBlock, size);
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize));
    next_ = blocks_.back().get();
    left_ = blockSize;
  }
  void* const at = next_;
  next_ += size;
  left_ -= size;
  return at;
}
