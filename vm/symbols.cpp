#include "vm/symbols.h"

#include <cstring>
#include <new>
#include <utility>

#include "text/case_map.h"

SymbolTable::Slot& SymbolTable::Probe(std::string_view key, uint64_t hash) {
  const size_t mask = capacity_ - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.symbol == nullptr || (slot.hash == hash && slot.symbol->Key() == key)) return slot;
  }
}

void SymbolTable::Grow() {
  // A power of two of slots, all empty: zeroed memory.
  Region grown((capacity_ == 0 ? 1024 : capacity_ * 2) * sizeof(Slot), true);
  const Region old = std::exchange(slotMemory_, std::move(grown));
  const Slot* const oldSlots = slots_;
  const size_t oldCapacity = capacity_;
  slots_ = reinterpret_cast<Slot*>(slotMemory_.data());
  capacity_ = slotMemory_.size() / sizeof(Slot);
  const size_t mask = capacity_ - 1;
  // The keys are known to differ, so each goes to the first free slot without a compare.
  for (size_t at = 0; at < oldCapacity; ++at) {
    const Slot& slot = oldSlots[at];
    if (slot.symbol == nullptr) continue;
    size_t i = slot.hash & mask;
    while (slots_[i].symbol != nullptr) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

Symbol& SymbolTable::Add(std::string_view key, std::string_view spelling) {
  const bool sameSpelling = spelling == key;
  const size_t textSize = key.size() + (sameSpelling ? 0 : spelling.size());
  // Names come from files of at most 2^31 bytes, so every size fits the fields.
  auto* symbol = new (memory_.Allocate(sizeof(Symbol) + textSize)) Symbol;
  char* texts = reinterpret_cast<char*>(symbol + 1);
  if (!key.empty()) std::memcpy(texts, key.data(), key.size());
  symbol->keySize = static_cast<uint32_t>(key.size());
  symbol->spellingSize = static_cast<uint32_t>(spelling.size());
  if (!sameSpelling) {
    if (!spelling.empty()) std::memcpy(texts + key.size(), spelling.data(), spelling.size());
    symbol->spellingAt = symbol->keySize;
  }
  ++count_;
  return *symbol;
}

Symbol& SymbolTable::Intern(std::string_view name) {
  scratch_.clear();
  AppendCaseKey(name, scratch_);
  if ((count_ + 1) * 2 > capacity_) Grow();
  const uint64_t hash = hash_(scratch_);
  Slot& slot = Probe(scratch_, hash);
  if (slot.symbol == nullptr) slot = {hash, &Add(scratch_, name)};
  return *slot.symbol;
}

Symbol* SymbolTable::Find(std::string_view name) {
  if (capacity_ == 0) return nullptr;
  scratch_.clear();
  AppendCaseKey(name, scratch_);
  return Probe(scratch_, hash_(scratch_)).symbol;
}

void SymbolTable::ForgetRows() {
  for (size_t at = 0; at < capacity_; ++at) {
    const Slot& slot = slots_[at];
    if (slot.symbol == nullptr) continue;
    slot.symbol->row = -1;
    slot.symbol->storageBit = -1;
    slot.symbol->nextOneShot = 0;
  }
}
