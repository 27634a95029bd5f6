// Memory for many small objects and texts that all die together (a project's nodes, a symbol
// table's names): handed out in order from large blocks and given back all at once, so a
// million small pieces cost no allocator work each.
#pragma once
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class Arena {
 public:
  // Every object is aligned at most this much (static_asserted where objects are made).
  static constexpr size_t kAlign = alignof(void*);

  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // `size` bytes aligned to kAlign; throws std::bad_alloc like operator new.
  void* Allocate(size_t size);
  // A copy of `text` that lives as long as the arena.
  std::string_view Keep(std::string_view text);

 private:
  static constexpr size_t kBlock = size_t{1} << 20;
  // `size` bytes at `next_`, after a new block when the current one is too short.
  std::byte* Take(size_t size);

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* next_ = nullptr;
  size_t left_ = 0;
};
