#include "vm/symbols.h"

#include "text/case_map.h"

SymbolTable::Slot& SymbolTable::Probe(std::string_view key, uint64_t hash) {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.symbol == nullptr || (slot.hash == hash && slot.symbol->key == key)) return slot;
  }
}

void SymbolTable::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  for (const Slot& slot : old) {
    if (slot.symbol != nullptr) Probe(slot.symbol->key, slot.hash) = slot;
  }
}

Symbol& SymbolTable::Intern(std::string_view name) {
  scratch_.clear();
  AppendCaseKey(name, scratch_);
  if ((symbols_.size() + 1) * 2 > slots_.size()) Grow();
  const uint64_t hash = hash_(scratch_);
  Slot& slot = Probe(scratch_, hash);
  if (slot.symbol != nullptr) return *slot.symbol;
  Symbol& symbol = symbols_.emplace_back();
  symbol.key = scratch_;
  symbol.spelling = name;
  slot = {hash, &symbol};
  return symbol;
}

Symbol* SymbolTable::Find(std::string_view name) {
  if (slots_.empty()) return nullptr;
  scratch_.clear();
  AppendCaseKey(name, scratch_);
  return Probe(scratch_, hash_(scratch_)).symbol;
}

void SymbolTable::ForgetRows() {
  for (Symbol& symbol : symbols_) {
    symbol.row = -1;
    symbol.nextOneShot = 0;
  }
}
