// Bit names interned once per run: one symbol per distinct case key, so the listing's many
// references to a bit find its bits-table row without looking the name up again.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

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
  // Open addressing over a flat array, at most half full: a lookup usually reads one slot
  // and the symbol it names. A node-based map took three scattered reads per lookup, a
  // quarter of the whole run on large programs. The hash is keyed per process, so chosen
  // names cannot be made to collide.
  struct Slot {
    uint64_t hash = 0;
    Symbol* symbol = nullptr;  // null: empty
  };
  // The slot holding `key`, or the empty slot where it belongs.
  Slot& Probe(std::string_view key, uint64_t hash);
  void Grow();

  std::deque<Symbol> symbols_;
  std::vector<Slot> slots_;
  SeededHash hash_;
  std::string scratch_;
};
