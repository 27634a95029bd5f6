// The numbers of names by their case key, for one decoded listing: open addressing over a flat
// array of entry numbers, each entry's hash beside it, hashed with the process's secret key so
// no listing can make its names collide. Entry i is the name at i of a TextList the owner keeps
// (the name as first spelled): a key is compared by making the case key of that name, which
// happens only when the hashes agree, so the index holds no copy of the names.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/text_list.h"
#include "text/case_map.h"
#include "text/seeded_hash.h"

class NameIndex {
 public:
  // The number of `key` (a case key) among `names`, made the next one when it is new; `added`
  // says which. When it is, the owner adds its name to `names` next.
  uint32_t Add(std::string_view key, const TextList& names, bool& added) {
    if ((hashes_.size() + 1) * 2 > slots_.size()) Grow();
    const uint64_t hash = hash_(key);
    uint32_t& slot = Probe(key, hash, names);
    added = slot == 0;
    if (added) {
      hashes_.push_back(hash);
      slot = static_cast<uint32_t>(hashes_.size());
    }
    return slot - 1;
  }
  // The number of `key` among `names`, if it was added.
  std::optional<uint32_t> Find(std::string_view key, const TextList& names) const {
    if (slots_.empty()) return std::nullopt;
    const uint32_t slot = const_cast<NameIndex*>(this)->Probe(key, hash_(key), names);
    if (slot == 0) return std::nullopt;
    return slot - 1;
  }
  size_t size() const { return hashes_.size(); }
  // Room for `count` keys in all, made once.
  void Reserve(size_t count) {
    hashes_.reserve(count);
    size_t slots = slots_.empty() ? 64 : slots_.size();
    while (slots < 2 * (count + 1)) slots *= 2;
    if (slots > slots_.size()) Place(slots);
  }

  // The same keys in the same order, as their hashes show: the slots follow from them.
  friend bool operator==(const NameIndex& a, const NameIndex& b) { return a.hashes_ == b.hashes_; }

 private:
  // The slot holding `key`'s entry number plus one, or the empty (0) slot where it belongs.
  uint32_t& Probe(std::string_view key, uint64_t hash, const TextList& names) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      uint32_t& slot = slots_[i];
      if (slot == 0 || (hashes_[slot - 1] == hash && KeyOf(names[slot - 1]) == key)) return slot;
    }
  }
  // Made for each comparison, not kept: a listing is read by several threads of the server.
  static std::string KeyOf(std::string_view name) {
    std::string key;
    AppendCaseKey(name, key);
    return key;
  }
  void Grow() { Place(slots_.empty() ? 64 : slots_.size() * 2); }
  // Every entry into `slots` slots (a power of two).
  void Place(size_t slots) {
    slots_.assign(slots, 0);
    const size_t mask = slots_.size() - 1;
    for (uint32_t entry = 0; entry < hashes_.size(); ++entry) {
      size_t i = hashes_[entry] & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = entry + 1;
    }
  }

  std::vector<uint32_t> slots_;  // entry number + 1; 0: empty
  std::vector<uint64_t> hashes_;  // per entry
  SeededHash hash_;
};
