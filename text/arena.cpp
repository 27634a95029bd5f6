/*
 * Hands out bytes in order from the newest region; a request that does not fit opens a region at
 * least its size, and the rest of the old region stays unused.
 */
#include "text/arena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

std::byte* Arena::Take(size_t size) {
  if (size > left_) {
    regions_.emplace_back(std::max(nextRegion_, size));
    next_ = regions_.back().data();
    left_ = regions_.back().size();
    // Region sizes run 64 KiB, then 2 MiB (128 KiB clamped up), then 4 MiB, and so on up to 64
    // MiB.
    nextRegion_ = std::clamp(nextRegion_ * 2, Region::kHugePage, kLargestRegion);
  }
  std::byte* const at = next_;
  next_ += size;
  left_ -= size;
  return at;
}

void* Arena::AllocateInNewRegion(size_t size) {
  // Regions start aligned, so the object goes at the start of the new one.
  left_ = 0;
  return Take(size == 0 ? kAlign : size);
}

void Arena::Clear() {
  std::vector<Region>().swap(regions_);
  nextRegion_ = kFirstRegion;
  next_ = nullptr;
  left_ = 0;
}

std::string_view Arena::Keep(std::string_view text) {
  if (text.empty()) return {};
  std::byte* const at = Take(text.size());
  std::memcpy(at, text.data(), text.size());
  return {reinterpret_cast<const char*>(at), text.size()};
}
