#include "text/arena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

std::byte* Arena::Take(size_t size) {
  if (size > left_) {
    const size_t blockSize = std::max(kBlock, size);
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize));
    next_ = blocks_.back().get();
    left_ = blockSize;
  }
  std::byte* const at = next_;
  next_ += size;
  left_ -= size;
  return at;
}

void* Arena::Allocate(size_t size) {
  // Text is kept in the same blocks, so an object may follow it at any address.
  const size_t pad = (kAlign - reinterpret_cast<uintptr_t>(next_) % kAlign) % kAlign;
  if (pad <= left_) {
    next_ += pad;
    left_ -= pad;
  }
  return Take((size + kAlign - 1) / kAlign * kAlign);
}

std::string_view Arena::Keep(std::string_view text) {
  if (text.empty()) return {};
  std::byte* const at = Take(text.size());
  std::memcpy(at, text.data(), text.size());
  return {reinterpret_cast<const char*>(at), text.size()};
}
