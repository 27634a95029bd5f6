// Index of the bits table by case-mapped name: open addressing over a flat slot array. Short
// keys live in the slot itself, so a lookup usually touches one cache line; longer keys are
// kept in an arena.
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
  static constexpr size_t kInlineKey = 20;
  struct Slot {
    uint32_t hash = 0;
    uint32_t value = kAbsent;  // kAbsent marks an empty slot
    uint32_t keySize = 0;
    // The key itself, or for longer keys its offset in the arena (8 bytes, copied in and out).
    char inlineKey[kInlineKey] = {};
  };
  static_assert(sizeof(Slot) == 32);

  static uint32_t Hash(std::string_view key);
  std::string_view KeyOf(const Slot& slot) const;
  static uint64_t ArenaOffset(const Slot& slot);
  // Slot holding `key`, or the empty slot where it would go.
  size_t Probe(std::string_view key, uint32_t hash) const;
  void Grow();

  std::vector<Slot> slots_;
  size_t count_ = 0;
  std::string longKeys_;
};
