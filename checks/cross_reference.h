// The cross-reference of a compiled program: for every name, what it is, where the bits table
// puts it, and the lines that declare, read and write it. A data structure first, so every
// renderer (the text of --xref, a page) shows the same facts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LineWriter;
class PLC;
class ProgramNames;
class VM_COMPILER;

enum class NameKind { kInput, kOutput, kRelay, kInternalBit, kVariable, kTimer, kCounter };

// "input", "output", "relay", "internal bit", "variable", "timer", "counter".
std::string_view NameKindText(NameKind kind);

struct CrossReferenceEntry {
  std::string name;     // as first written
  NameKind kind;
  std::string address;  // as the bits table gives it ("PortD:#2", "$Bits0:#1"); empty for a
                        // name without a row, such as a variable
  int64_t declaredAt = 0;          // the line of its I/O entry; 0 when it has none
  std::vector<int64_t> readAt;     // lines that read it, ascending, each once
  std::vector<int64_t> writtenAt;  // lines that write it (coils, moves, its timer or counter)
};

struct CrossReference {
  std::vector<CrossReferenceEntry> entries;  // by name, without letter case
};

// The cross-reference of `plc`, whose names are `names`, as `compiled` (the compiler that
// compiled it, its bits table complete) placed its bits.
CrossReference BuildCrossReference(const ProgramNames& names, const VM_COMPILER& compiled);

// The plain-text table of --xref: a heading line, then one line per name.
void WriteCrossReference(LineWriter& out, const CrossReference& xref);
