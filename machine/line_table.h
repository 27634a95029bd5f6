// The listing line of each instruction, in about a byte per instruction: lines rise by small
// steps, so each is kept as its step from the one before, with every 64th line in full.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class LineTable {
 public:
  void Reserve(size_t count) {
    steps_.reserve(count);
    blockLines_.reserve(count / kBlock + 1);
  }
  // The line of the next instruction.
  void Push(uint32_t line) {
    const size_t index = steps_.size();
    if (index % kBlock == 0) {
      blockLines_.push_back(line);
      steps_.push_back(0);
    } else if (line >= last_ && line - last_ < kFar) {
      steps_.push_back(static_cast<uint8_t>(line - last_));
    } else {
      steps_.push_back(kFar);
      far_.emplace_back(static_cast<uint32_t>(index), line);
    }
    last_ = line;
  }
  size_t size() const { return steps_.size(); }
  // The line of instruction `index` (below size()).
  uint32_t operator[](size_t index) const {
    const size_t first = index / kBlock * kBlock;
    uint32_t line = blockLines_[index / kBlock];
    for (size_t at = first + 1; at <= index; ++at) line = Next(line, at);
    return line;
  }
  // The first instruction whose line is `line` or after, size() when none, for lines that
  // never fall (as std::lower_bound over the lines).
  size_t FirstAtOrAfter(uint32_t line) const {
    const size_t block = static_cast<size_t>(
        std::lower_bound(blockLines_.begin(), blockLines_.end(), line) - blockLines_.begin());
    if (block == 0) return 0;
    const size_t first = (block - 1) * kBlock;
    const size_t end = std::min(first + kBlock, size());
    uint32_t at = blockLines_[block - 1];
    for (size_t index = first + 1; index < end; ++index) {
      at = Next(at, index);
      if (at >= line) return index;
    }
    return end;
  }

  friend bool operator==(const LineTable&, const LineTable&) = default;

 private:
  static constexpr size_t kBlock = 64;
  static constexpr uint8_t kFar = UINT8_MAX;  // a step of its own: the line is in far_

  // The line of instruction `index`, after `line` for the one before it.
  uint32_t Next(uint32_t line, size_t index) const {
    if (steps_[index] != kFar) [[likely]] return line + steps_[index];
    const auto found = std::lower_bound(far_.begin(), far_.end(), std::pair<uint32_t, uint32_t>(
                                                                     static_cast<uint32_t>(index), 0));
    return found->second;
  }

  std::vector<uint8_t> steps_;       // per instruction: its line less the one before's
  std::vector<uint32_t> blockLines_;  // the line of every kBlock-th instruction, from the first
  std::vector<std::pair<uint32_t, uint32_t>> far_;  // (instruction, line) of the kFar steps
  uint32_t last_ = 0;
};
