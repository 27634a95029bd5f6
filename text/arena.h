// Memory for many small objects and texts that all die together (a project's nodes, a symbol
// table's names): handed out in order from regions and given back all at once, so a million
// small pieces cost no allocator work each.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/region.h"

class Arena {
 public:
  // Every object is aligned at most this much (static_asserted where objects are made).
  static constexpr size_t kAlign = alignof(void*);

  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // `size` bytes aligned to kAlign; throws std::bad_alloc like operator new. Every node and
  // symbol is made here, so the usual case is a few instructions in the caller.
  void* Allocate(size_t size) {
    const size_t pad = (kAlign - reinterpret_cast<uintptr_t>(next_) % kAlign) % kAlign;
    const size_t rounded = (size + kAlign - 1) / kAlign * kAlign;
    if (pad + rounded <= left_) {
      std::byte* const at = next_ + pad;
      next_ = at + rounded;
      left_ -= pad + rounded;
      return at;
    }
    return AllocateInNewRegion(rounded);
  }
  // A copy of `text` that lives as long as the arena.
  std::string_view Keep(std::string_view text);
  // Gives every region back: all that was handed out is gone; the arena starts afresh.
  void Clear();

 private:
  // A small program stays in the first region, a heap block; after it each region is twice
  // the one before, from one huge page up to the largest, so a large one needs few mappings.
  static constexpr size_t kFirstRegion = size_t{64} << 10;
  static constexpr size_t kLargestRegion = size_t{64} << 20;
  // `size` bytes at `next_`, after a new region when the current one is too short.
  std::byte* Take(size_t size);
  // `size` (a multiple of kAlign) bytes from the start of a new region.
  void* AllocateInNewRegion(size_t size);

  std::vector<Region> regions_;
  size_t nextRegion_ = kFirstRegion;
  std::byte* next_ = nullptr;
  size_t left_ = 0;
};
