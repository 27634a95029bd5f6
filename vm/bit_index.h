// Index of the bits table by case-mapped name: open addressing over a flat slot array, the
// keys kept in one arena, so a lookup touches a slot and one key instead of a node chain.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class BitIndex {
 public:
  static constexpr uint32_t kAbsent = UINT32_MAX;

  // The value stored for `key`, or kAbsent.
  uint32_t Find(std::string_view key) const;
  // Stores `value` for `key` unless the key is present already: the first entry wins.
  void InsertFirst(std::string_view key, uint32_t value);
  void Clear();

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t entry = kAbsent;  // index into entries_
  };
  struct Entry {
    size_t keyOffset;
    uint32_t keySize;
    uint32_t value;
  };

  static uint32_t Hash(std::string_view key);
  std::string_view KeyOf(const Entry& entry) const {
    return std::string_view(keys_).substr(entry.keyOffset, entry.keySize);
  }
  // Slot holding `key`, or the empty slot where it would go.
  size_t Probe(std::string_view key, uint32_t hash) const;
  void Grow();

  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
  std::string keys_;
};
