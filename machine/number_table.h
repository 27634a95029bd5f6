// A table from numbers to numbers for one decoding: open addressing over a flat array that grows
// with the entries, never with the numbers, hashed by multiplying with the process's secret odd
// number, so no listing can pick numbers that collide. A lookup usually reads one slot.
#pragma once
#include <cstdint>
#include <vector>

#include "text/seeded_hash.h"

class NumberTable {
 public:
  NumberTable() : multiplier_(ProcessSipKey().k1 | 1) {}

  // The value of `key`, or nullptr.
  uint32_t* Find(uint64_t key) {
    if (slots_.empty()) return nullptr;
    Slot& slot = Probe(key);
    return slot.used ? &slot.value : nullptr;
  }
  // Adds `key` with `value`; the key must not be in the table.
  void Add(uint64_t key, uint32_t value) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Probe(key) = {key, value, true};
    ++count_;
  }

 private:
  struct Slot {
    uint64_t key = 0;
    uint32_t value = 0;
    bool used = false;
  };

  // Multiply-shift: the top bits of key × an odd secret number, a universal family.
  Slot& Probe(uint64_t key) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = static_cast<size_t>((key * multiplier_) >> shift_);; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (!slot.used || slot.key == key) return slot;
    }
  }
  void Grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(slots_.size()));
    for (const Slot& slot : old) {
      if (slot.used) Probe(slot.key) = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
  unsigned shift_ = 64;
  uint64_t multiplier_;
};
