// Where a run's big, long-lived data lives (the project's arena, the symbol slots, the bits
// table): small blocks from the heap, larger ones mapped in whole, aligned huge pages. Every
// block goes back when its owner goes, so each program's memory ends with it.
#pragma once
#include <cstddef>
#include <utility>

class Region {
 public:
  // Blocks up to this size come from the heap; larger ones are mapped.
  static constexpr size_t kLargestHeapBlock = size_t{128} << 10;
  // Mapped blocks are whole huge pages, aligned to one.
  static constexpr size_t kHugePage = size_t{2} << 20;

  Region() = default;
  // At least `bytes` of memory, zeroed when asked (mapped memory always is); throws
  // std::bad_alloc when there is none.
  explicit Region(size_t bytes, bool zeroed = false);
  ~Region() { Release(); }
  Region(Region&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  Region& operator=(Region&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  std::byte* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  void Release() noexcept;

  std::byte* data_ = nullptr;
  size_t size_ = 0;
};
