// Memory for the nodes of one project: handed out in order from large blocks and given back
// all at once with the project, so a million small nodes cost no allocator work each.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

class ElementArena {
 public:
  ElementArena() = default;
  ElementArena(const ElementArena&) = delete;
  ElementArena& operator=(const ElementArena&) = delete;

  // `size` bytes aligned for any node; throws std::bad_alloc like operator new.
  void* Allocate(size_t size);

 private:
  static constexpr size_t kBlock = size_t{1} << 20;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* next_ = nullptr;
  size_t left_ = 0;
};
