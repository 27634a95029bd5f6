// Texts kept end to end in one buffer and found by their number: a table of many short names
// costs their bytes and one offset each, with no allocation per name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

class TextList {
 public:
  // Adds `text` as the next number; returns it.
  // Offsets are 32-bit: past 4 GiB of text in one list, the memory is refused as when it runs out.
  uint32_t Add(std::string_view text) {
    if (text.size() > UINT32_MAX - text_.size()) throw std::bad_alloc();
    text_.append(text);
    ends_.push_back(static_cast<uint32_t>(text_.size()));
    return static_cast<uint32_t>(ends_.size() - 1);
  }
  // Text `index`; the view lasts until the next Add.
  std::string_view operator[](size_t index) const {
    const size_t begin = index == 0 ? 0 : ends_[index - 1];
    return {text_.data() + begin, ends_[index] - begin};
  }
  size_t size() const { return ends_.size(); }
  // Room for `count` texts in all, of about `bytes` bytes in all.
  void Reserve(size_t count, size_t bytes = 0) {
    ends_.reserve(count);
    text_.reserve(bytes);
  }

  friend bool operator==(const TextList&, const TextList&) = default;

 private:
  std::string text_;
  std::vector<uint32_t> ends_;  // per text, the offset after it
};
