#include "vm/symbols.h"

#include <cstring>
#include <new>

#include "text/case_map.h"

SymbolTable::Slot& SymbolTable::Probe(std::string_view key, uint64_t hash) {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.symbol == nullptr || (slot.hash == hash && slot.symbol->Key() == key)) return slot;
  }
}

void SymbolTable::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  const size_t mask = slots_.size() - 1;
  // The keys are known to differ, so each goes to the first free slot without a compare.
  for (const Slot& slot : old) {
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
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  const uint64_t hash = hash_(scratch_);
  Slot& slot = Probe(scratch_, hash);
  if (slot.symbol == nullptr) slot = {hash, &Add(scratch_, name)};
  return *slot.symbol;
}

Symbol* SymbolTable::Find(std::string_view name) {
  if (slots_.empty()) return nullptr;
  scratch_.clear();
  AppendCaseKey(name, scratch_);
  return Probe(scratch_, hash_(scratch_)).symbol;
}

void SymbolTable::ForgetRows() {
  for (const Slot& slot : slots_) {
    if (slot.symbol == nullptr) continue;
    slot.symbol->row = -1;
    slot.symbol->storageBit = -1;
    slot.symbol->nextOneShot = 0;
  }
}
