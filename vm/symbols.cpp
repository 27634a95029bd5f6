#include "vm/symbols.h"

#include "text/case_map.h"

Symbol& SymbolTable::Intern(std::string_view name) {
  scratch_.clear();
  AppendCaseKey(name, scratch_);
  if (const auto found = index_.find(scratch_); found != index_.end()) return *found->second;
  Symbol& symbol = symbols_.emplace_back();
  symbol.key = scratch_;
  symbol.spelling = name;
  index_.emplace(symbol.key, &symbol);
  return symbol;
}

Symbol* SymbolTable::Find(std::string_view name) {
  scratch_.clear();
  AppendCaseKey(name, scratch_);
  const auto found = index_.find(scratch_);
  return found == index_.end() ? nullptr : found->second;
}

void SymbolTable::ForgetRows() {
  for (Symbol& symbol : symbols_) {
    symbol.row = -1;
    symbol.nextOneShot = 0;
  }
}
