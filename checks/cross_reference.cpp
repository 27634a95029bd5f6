#include "checks/cross_reference.h"

#include <algorithm>
#include <array>
#include <charconv>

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

void PutNumber(LineWriter& out, int64_t value) {
  char digits[24];
  out.Put(std::string_view(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits)));
}

// Lines as the table writes them: "3 17 42", or "-" for none.
void PutLines(LineWriter& out, const std::vector<int64_t>& lines) {
  if (lines.empty()) out.Put('-');
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.Put(' ');
    PutNumber(out, lines[i]);
  }
}

size_t Digits(int64_t value) {
  size_t digits = value < 0 ? 2 : 1;
  for (; value <= -10 || value >= 10; value /= 10) ++digits;
  return digits;
}

// The width of PutLines' text, counted without making it.
size_t LinesWidth(const std::vector<int64_t>& lines) {
  if (lines.empty()) return 1;
  size_t width = lines.size() - 1;
  for (const int64_t line : lines) width += Digits(line);
  return width;
}

constexpr std::string_view kHeading[6] = {"NAME", "KIND", "ADDRESS", "DECLARED", "READ", "WRITTEN"};
constexpr size_t kAligned = 5;  // the last column is not padded
// A column is as wide as its widest cell up to kWidestAligned; a wider cell (a name read on
// thousands of lines) overruns its own row only, so the table stays linear in its cells.
constexpr size_t kWidestAligned = 40;

// The widths of a row's aligned cells; the row is made again when written rather than kept,
// so the table costs no memory beyond the cross-reference itself.
std::array<size_t, kAligned> CellWidths(const CrossReferenceEntry& entry) {
  return {Width(Printable(entry.name)), Width(NameKindText(entry.kind)),
          entry.address.empty() ? 1 : Width(Printable(entry.address)),
          entry.declaredAt > 0 ? Digits(entry.declaredAt) : 1, LinesWidth(entry.readAt)};
}

void Pad(LineWriter& out, size_t used, size_t width) {
  for (size_t pad = std::min(used, width); pad < width + 2; ++pad) out.Put(' ');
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
  std::array<size_t, kAligned> width{};
  const auto widen = [&width](const std::array<size_t, kAligned>& cells) {
    for (size_t i = 0; i < kAligned; ++i) width[i] = std::max(width[i], std::min(cells[i], kWidestAligned));
  };
  std::array<size_t, kAligned> heading{};
  for (size_t i = 0; i < kAligned; ++i) heading[i] = Width(kHeading[i]);
  widen(heading);
  for (const CrossReferenceEntry& entry : xref.entries) widen(CellWidths(entry));

  for (size_t i = 0; i < kAligned; ++i) {
    out.Put(kHeading[i]);
    Pad(out, heading[i], width[i]);
  }
  out.Put(kHeading[kAligned]).EndLine();
  for (const CrossReferenceEntry& entry : xref.entries) {
    const std::array<size_t, kAligned> cells = CellWidths(entry);
    out.Put(Printable(entry.name));
    Pad(out, cells[0], width[0]);
    out.Put(NameKindText(entry.kind));
    Pad(out, cells[1], width[1]);
    out.Put(entry.address.empty() ? "-" : Printable(entry.address));
    Pad(out, cells[2], width[2]);
    if (entry.declaredAt > 0) PutNumber(out, entry.declaredAt); else out.Put('-');
    Pad(out, cells[3], width[3]);
    PutLines(out, entry.readAt);
    Pad(out, cells[4], width[4]);
    PutLines(out, entry.writtenAt);
    out.EndLine();
  }
}
