// A table from texts to numbers for one decoding: open addressing over a flat array, keys kept
// as views into the text being decoded (nothing copied), hashed with the process's secret key
// so no listing can make its names collide. A lookup usually reads one slot.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/seeded_hash.h"

class ViewTable {
 public:
  // The value of `key`, or nullptr.
  uint32_t* Find(std::string_view key) {
    if (slots_.empty()) return nullptr;
    Slot& slot = Probe(key, hash_(key));
    return slot.used ? &slot.value : nullptr;
  }
  // Adds `key` with `value` unless it is there; returns the value it has.
  uint32_t Add(std::string_view key, uint32_t value) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const uint64_t hash = hash_(key);
    Slot& slot = Probe(key, hash);
    if (!slot.used) {
      slot = {hash, key, value, true};
      ++count_;
    }
    return slot.value;
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    std::string_view key;
    uint32_t value = 0;
    bool used = false;
  };

  Slot& Probe(std::string_view key, uint64_t hash) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (!slot.used || (slot.hash == hash && slot.key == key)) return slot;
    }
  }
  void Grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.used) Probe(slot.key, slot.hash) = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
  SeededHash hash_;
};
