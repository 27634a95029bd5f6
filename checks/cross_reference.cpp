#include "checks/cross_reference.h"

#include <algorithm>

#include "checks/name_uses.h"
#include "io/line_writer.h"
#include "text/printable.h"
#include "vm/vm_compiler.h"

namespace {

bool Has(const NameRecord& name, NameUseKind kind) {
  return std::any_of(name.uses.begin(), name.uses.end(),
                     [kind](const NameUse& use) { return use.kind == kind; });
}

// What a name is: its I/O entry says so; otherwise a timer or counter element; otherwise how
// it is used, as a bit before as a variable.
NameKind KindOf(const NameRecord& name) {
  if (Has(name, NameUseKind::kInput)) return NameKind::kInput;
  if (Has(name, NameUseKind::kOutput)) return NameKind::kOutput;
  if (Has(name, NameUseKind::kRelay)) return NameKind::kRelay;
  if (Has(name, NameUseKind::kTimer)) return NameKind::kTimer;
  if (Has(name, NameUseKind::kCounter)) return NameKind::kCounter;
  const bool bit = std::any_of(name.uses.begin(), name.uses.end(),
                               [](const NameUse& use) { return IsBitUse(use.kind); });
  return bit ? NameKind::kInternalBit : NameKind::kVariable;
}

void AddLine(std::vector<int64_t>& lines, int64_t line) {
  if (line > 0) lines.push_back(line);
}

void SortUnique(std::vector<int64_t>& lines) {
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
}

CrossReferenceEntry EntryOf(const NameRecord& name) {
  CrossReferenceEntry entry;
  entry.name = name.spelling;
  entry.kind = KindOf(name);
  for (const NameUse& use : name.uses) {
    switch (use.kind) {
      case NameUseKind::kInput:
      case NameUseKind::kOutput:
      case NameUseKind::kRelay:
        if (entry.declaredAt == 0) entry.declaredAt = use.Line();
        break;
      case NameUseKind::kContact:
      case NameUseKind::kMoveSource:
      case NameUseKind::kCompare:
        AddLine(entry.readAt, use.Line());
        break;
      case NameUseKind::kCoil:
      case NameUseKind::kSetCoil:
      case NameUseKind::kResetCoil:
      case NameUseKind::kTimer:
      case NameUseKind::kCounter:
      case NameUseKind::kReset:
      case NameUseKind::kMoveDest:
        AddLine(entry.writtenAt, use.Line());
        break;
    }
  }
  SortUnique(entry.readAt);
  SortUnique(entry.writtenAt);
  return entry;
}

// Characters, not bytes, so names that are not ASCII line up too.
size_t Width(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string Lines(const std::vector<int64_t>& lines) {
  if (lines.empty()) return "-";
  std::string text;
  for (const int64_t line : lines) {
    if (!text.empty()) text += ' ';
    text += std::to_string(line);
  }
  return text;
}

}  // namespace

std::string_view NameKindText(NameKind kind) {
  switch (kind) {
    case NameKind::kInput: return "input";
    case NameKind::kOutput: return "output";
    case NameKind::kRelay: return "relay";
    case NameKind::kInternalBit: return "internal bit";
    case NameKind::kVariable: return "variable";
    case NameKind::kTimer: return "timer";
    case NameKind::kCounter: return "counter";
  }
  return {};
}

CrossReference BuildCrossReference(const ProgramNames& names,
                                   [[maybe_unused]] const VM_COMPILER& compiled) {
  // The names are the project's symbols, which `compiled` compiled with: each one's row is
  // the name's first row in the bits table, the one the listing uses.
  const std::vector<NameRecord>& records = names.Names();
  std::vector<size_t> order(records.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&records](size_t a, size_t b) { return records[a].Key() < records[b].Key(); });
  CrossReference xref;
  xref.entries.reserve(order.size());
  for (const size_t i : order) {
    CrossReferenceEntry& entry = xref.entries.emplace_back(EntryOf(records[i]));
    if (const VM_BIT_INFO* row = records[i].symbol->row) entry.address = row->AssemblyName();
  }
  return xref;
}

void WriteCrossReference(LineWriter& out, const CrossReference& xref) {
  struct Row {
    std::string name;  // printable: the cross-reference goes to terminals
    std::string_view kind;
    std::string address, declared, read, written;
  };
  std::vector<Row> rows;
  rows.push_back({"NAME", "KIND", "ADDRESS", "DECLARED", "READ", "WRITTEN"});
  for (const CrossReferenceEntry& entry : xref.entries) {
    rows.push_back({Printable(entry.name), NameKindText(entry.kind),
                    entry.address.empty() ? "-" : Printable(entry.address),
                    entry.declaredAt > 0 ? std::to_string(entry.declaredAt) : "-",
                    Lines(entry.readAt), Lines(entry.writtenAt)});
  }
  // A column is as wide as its widest cell up to kWidestAligned; a wider cell (a name read on
  // thousands of lines) overruns its own row only, so the table stays linear in its cells.
  constexpr size_t kWidestAligned = 40;
  size_t width[5] = {};
  for (const Row& row : rows) {
    const std::string_view cells[5] = {row.name, row.kind, row.address, row.declared, row.read};
    for (size_t i = 0; i < 5; ++i) {
      width[i] = std::max(width[i], std::min(Width(cells[i]), kWidestAligned));
    }
  }
  for (const Row& row : rows) {
    const std::string_view cells[5] = {row.name, row.kind, row.address, row.declared, row.read};
    for (size_t i = 0; i < 5; ++i) {
      out.Put(cells[i]);
      const size_t used = std::min(Width(cells[i]), width[i]);
      for (size_t pad = used; pad < width[i] + 2; ++pad) out.Put(' ');
    }
    out.Put(row.written).EndLine();
  }
}
