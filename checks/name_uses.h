// Every name a program uses, with each place that uses it and how: one walk over the tree
// that the static checks and the cross-reference both read.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "elements/elem.h"
#include "vm/symbols.h"

class PLC;

enum class NameUseKind : uint8_t {
  kContact,     // reads a bit
  kCoil,        // writes a bit on every pass (normal or negated)
  kSetCoil,     // sets a bit
  kResetCoil,   // clears a bit
  kTimer,       // a timer's count variable
  kCounter,     // a counter's count variable
  kReset,       // a reset's timer or counter, whose count it writes
  kMoveDest,    // written by a move or an arithmetic element
  kMoveSource,  // read by a move or an arithmetic element
  kCompare,     // read by a compare
  kInput,       // declared by the I/O list
  kOutput,
  kRelay,
};

// One use of a name: 16 bytes, as a program has about one a line.
struct NameUse {
  const ELEM* element;
  int32_t rung;      // 1-based rung of the program; 0 for I/O entries
  NameUseKind kind;
  uint8_t field;     // the blank-separated field of the element's line that holds the name

  int32_t Line() const { return element->sourceLine; }  // 0 when not read from a file
  int32_t Column() const { return element->sourceColumn; }  // of the element's first character
};

struct NameRecord {
  std::string_view spelling;  // as first met
  const Symbol* symbol;       // in the project's table: its case key, and its bits-table row
  std::span<const NameUse> uses;  // in program order: the I/O list, then the rungs

  // The case key, as bit names compare.
  std::string_view Key() const { return symbol->Key(); }
};

class ProgramNames {
 public:
  // The names of `plc`'s selected target and program. Names compare as bit names do,
  // without letter case: they are the project's own symbols (those the reader did not
  // intern, such as a move's operands, are interned here), numbered while this lives.
  explicit ProgramNames(PLC& plc);
  ~ProgramNames();
  ProgramNames(const ProgramNames&) = delete;
  ProgramNames& operator=(const ProgramNames&) = delete;

  // Every name, in the order first met.
  const std::vector<NameRecord>& Names() const { return names_; }
  // The record of `name`, or null.
  const NameRecord* Find(std::string_view name) const;
  // The record of the name `symbol` stands for, or null.
  const NameRecord* Of(const Symbol& symbol) const;

 private:
  // Calls `use(name, kind, element, field, rung)` for every use, in program order.
  template <typename Use>
  void Walk(const PLC& plc, Use&& use) const;
  template <typename Use>
  void WalkElement(const ELEM& element, int32_t rung, Use& use) const;

  SymbolTable& table_;
  std::vector<NameRecord> names_;
  std::vector<NameUse> uses_;  // each name's uses together, in the order of names_
};

// Calls `visit` on every element of the rungs of `plc` that is not a block, in program order.
void ForEachLeaf(const PLC& plc, const std::function<void(const ELEM&)>& visit);

// True for the uses that read or write a bit, false for those of a variable.
bool IsBitUse(NameUseKind kind);
// True for the uses that give a bit its value: coils, inputs and moves.
bool SetsName(NameUseKind kind);
