/*
 * Maps names to 32-bit values by linear probing over a power-of-two slot array, which Grow sets to
 * 64 and then doubles. InsertFirst grows before probing so at least half the slots stay empty,
 * which lets Probe stop at an empty slot. Clear drops the slots and the arena together, so no
 * arena offset outlives its key.
 */
#include "vm/bit_index.h"

#include <cstring>

uint32_t BitIndex::Hash(std::string_view key) {
  // Eight bytes per step, each mixed in by a multiply; enough spread for an index of names.
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  // Seeding with the length keeps apart keys that differ only by trailing zero bytes, which the
  // zero-padded tail below would otherwise make equal.
  uint64_t hash = key.size() * kMultiplier;
  size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, key.data() + i, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  if (i < key.size()) {
    uint64_t word = 0;
    std::memcpy(&word, key.data() + i, key.size() - i);
    hash = (hash ^ word) * kMultiplier;
  }
  // Probe uses only the low bits, so the high bits are folded down into them.
  hash ^= hash >> 32;
  hash *= 0xBF58476D1CE4E5B9ull;
  return static_cast<uint32_t>(hash ^ (hash >> 29));
}

std::string_view BitIndex::KeyOf(const Slot& slot) const {
  if (slot.keySize <= kInlineKey) return std::string_view(slot.inlineKey, slot.keySize);
  return std::string_view(longKeys_).substr(ArenaOffset(slot), slot.keySize);
}

uint64_t BitIndex::ArenaOffset(const Slot& slot) {
  uint64_t offset = 0;
  std::memcpy(&offset, slot.inlineKey, sizeof offset);
  return offset;
}

size_t BitIndex::Probe(std::string_view key, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.value == kAbsent) return i;
    if (slot.hash == hash && slot.keySize == key.size() && KeyOf(slot) == key) return i;
  }
}

uint32_t BitIndex::Find(std::string_view key) const {
  // Probe needs at least one slot.
  if (slots_.empty()) return kAbsent;
  return slots_[Probe(key, Hash(key))].value;
}

// Example: 64 slots take 32 keys, and the 33rd insert grows them to 128. Growing comes before
// Probe because Grow replaces the slot array.
void BitIndex::InsertFirst(std::string_view key, uint32_t value) {
  // Keep the table at most half full so probes stay short.
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  const uint32_t hash = Hash(key);
  Slot& slot = slots_[Probe(key, hash)];
  if (slot.value != kAbsent) return;
  slot.hash = hash;
  slot.value = value;
  slot.keySize = static_cast<uint32_t>(key.size());
  if (key.size() <= kInlineKey) {
    std::memcpy(slot.inlineKey, key.data(), key.size());
  } else {
    const uint64_t offset = longKeys_.size();
    std::memcpy(slot.inlineKey, &offset, sizeof offset);
    longKeys_.append(key);
  }
  ++count_;
}

void BitIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.value == kAbsent) continue;
    // Old keys are distinct, so no key is compared; longKeys_ is left untouched and the stored
    // offsets stay valid.
    size_t i = slot.hash & mask;
    while (slots_[i].value != kAbsent) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void BitIndex::Clear() {
  slots_.clear();
  count_ = 0;
  longKeys_.clear();
}
