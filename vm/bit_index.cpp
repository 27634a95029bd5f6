#include "vm/bit_index.h"

#include <cstring>

uint32_t BitIndex::Hash(std::string_view key) {
  // FNV-1a, 64-bit, folded: names are short and this keeps the index self-contained.
  uint64_t hash = 14695981039346656037ull;
  for (const char c : key) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

size_t BitIndex::Probe(std::string_view key, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.entry == kAbsent) return i;
    if (slot.hash == hash && KeyOf(entries_[slot.entry]) == key) return i;
  }
}

uint32_t BitIndex::Find(std::string_view key) const {
  if (slots_.empty()) return kAbsent;
  const Slot& slot = slots_[Probe(key, Hash(key))];
  return slot.entry == kAbsent ? kAbsent : entries_[slot.entry].value;
}

void BitIndex::InsertFirst(std::string_view key, uint32_t value) {
  // Keep the table at most half full so probes stay short.
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  const uint32_t hash = Hash(key);
  Slot& slot = slots_[Probe(key, hash)];
  if (slot.entry != kAbsent) return;
  slot.hash = hash;
  slot.entry = static_cast<uint32_t>(entries_.size());
  entries_.push_back(Entry{keys_.size(), static_cast<uint32_t>(key.size()), value});
  keys_.append(key);
}

void BitIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == kAbsent) continue;
    size_t i = slot.hash & mask;
    while (slots_[i].entry != kAbsent) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void BitIndex::Clear() {
  slots_.clear();
  entries_.clear();
  keys_.clear();
}
