// Memory for the nodes of one project and the text they hold: handed out in order from large
// blocks and given back all at once with the project, so a million small nodes cost no
// allocator work each.
#pragma once
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class ElementArena {
 public:
  // Every node type is aligned at most this much (static_asserted where nodes are made).
  static constexpr size_t kAlign = alignof(void*);

  ElementArena() = default;
  ElementArena(const ElementArena&) = delete;
  ElementArena& operator=(const ElementArena&) = delete;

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
