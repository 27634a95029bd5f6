// Bit names interned once per run: one symbol per distinct case key, so the listing's many
// references to a bit find its bits-table row without looking the name up again.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "text/seeded_hash.h"

struct Symbol {
  std::string key;       // the name's case key: names with equal keys are one bit
  std::string spelling;  // the first spelling met, for the rare report that needs a name
  int32_t row = -1;      // the first bits-table row of the name, once it has one
  int64_t nextOneShot = 0;  // as a one-shot prefix: the first suffix that may still be free
};

class SymbolTable {
 public:
  SymbolTable() = default;
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;

  // The symbol of `name`, made on first sight. References stay valid for the table's life.
  Symbol& Intern(std::string_view name);
  // The symbol of `name` if it was ever interned.
  Symbol* Find(std::string_view name);
  // Forgets every row and one-shot counter: the bits table starts again.
  void ForgetRows();

 private:
  std::deque<Symbol> symbols_;
  // Keys are views into the symbols' own keys. The hash is keyed per process, so chosen
  // names cannot be made to collide.
  std::unordered_map<std::string_view, Symbol*, SeededHash> index_;
  std::string scratch_;
};
