// Every name a program uses, with each place that uses it and how: one walk over the tree
// that the static checks and the cross-reference both read.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vm/symbols.h"

class ELEM;
class PLC;

enum class NameUseKind {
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

struct NameUse {
  NameUseKind kind;
  int32_t line;    // of the element or I/O entry; 0 when it was not read from a file
  int32_t column;  // of its first character
  int32_t field;   // the blank-separated field of the line that holds the name
  int32_t rung;    // 1-based rung of the program; 0 for I/O entries
  const ELEM* element;
};

struct NameRecord {
  std::string_view spelling;  // as first met
  std::string_view key;       // the case key, as bit names compare
  std::vector<NameUse> uses;  // in program order: the I/O list, then the rungs
};

class ProgramNames {
 public:
  // The names of `plc`'s selected target and program. Names compare as bit names do,
  // without letter case.
  explicit ProgramNames(const PLC& plc);

  // Every name, in the order first met.
  const std::vector<NameRecord>& Names() const { return names_; }
  // The record of `name`, or null.
  const NameRecord* Find(std::string_view name) const;
  // Every element of the rungs that is not a block, in program order.
  const std::vector<const ELEM*>& Leaves() const { return leaves_; }

 private:
  void Walk(const ELEM& element, int32_t rung);
  void Add(std::string_view name, NameUseKind kind, const ELEM& where, int32_t field, int32_t rung);

  std::vector<NameRecord> names_;
  std::vector<const ELEM*> leaves_;
  // Each name once, keyed against crafted names; a symbol's number is its record's index.
  // Find settles what the table holds, hence mutable.
  mutable SymbolTable index_;
};

// True for the uses that read or write a bit, false for those of a variable.
bool IsBitUse(NameUseKind kind);
// True for the uses that give a bit its value: coils, inputs and moves.
bool SetsName(NameUseKind kind);
