// The bits table: predefined system bits, allocated "$Bits" storage, one-shot names, labels
// and the table dump that closes the listing.
#include <charconv>
#include <cstring>
#include <new>
#include <string>

#include "io/line_writer.h"
#include "vm/instruction_set.h"
#include "vm/vm_compiler.h"

namespace {

// The cast to uint32_t makes a negative value print as its 32-bit two's complement: -1 gives
// "ffffffff", in lowercase digits.
std::string ToHex(int32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<uint32_t>(value), 16);
  return std::string(digits, result.ptr);
}

constexpr std::string_view kUnknownBit = "*ERROR* unknow bit ";

}  // namespace

VM_COMPILER::VM_COMPILER(LineWriter& out, SymbolTable& names)
    : out_(out),
      names_(names),
      mcr_(names.Intern("$mcr")),
      rungTop_(names.Intern("$rung_top")),
      accumulator_(names.Intern("$Bit")),
      risingEdges_(names.Intern(kRisingEdges)),
      fallingEdges_(names.Intern(kFallingEdges)),
      branches_(names.Intern(kBranches)) {
  // Two mnemo entries with negative ids come first: the text for an unknown operation and the
  // label form "{0}:".
  mnemo.emplace_back(-1, -1, "*!!! Unknown op !!!* {0} {1} {2} {3} {4}");
  mnemo.emplace_back(-2, -2, "{0}:");
}

// The table made here is handed to ownNames_, so it is freed with the compiler while names_ keeps
// referring to it.
VM_COMPILER::VM_COMPILER(LineWriter& out) : VM_COMPILER(out, *new SymbolTable) {
  ownNames_.reset(&names_);
}

VM_BIT_INFO& BitRows::Append(Arena& arena, std::string_view bitName,
                              std::string_view assemblyName) {
  // Rows live in fixed blocks of kBlockRows taken from the arena, and a block is added only when
  // every block is full. Rows never move, so a Symbol's row pointer stays valid as more rows are
  // appended.
  if (count_ == blocks_.size() * kBlockRows) {
    static_assert(alignof(VM_BIT_INFO) <= Arena::kAlign);
    blocks_.push_back(static_cast<VM_BIT_INFO*>(arena.Allocate(kBlockRows * sizeof(VM_BIT_INFO))));
  }
  return *new (&(*this)[count_++]) VM_BIT_INFO(bitName, assemblyName);
}

void VM_COMPILER::Reset() {
  bits.clear();
  names_.ForgetRows();
  // System bits take the first rows in kSystemBits order, with storage bit -1, and storage
  // numbering restarts at 0.
  for (const SystemBit& bit : kSystemBits) AddBitInfo(bit.name, bit.address);
  BitAllocationCounter = 0;
  indentCount = 0;
}

void VM_COMPILER::StorageName::Put(TextCursor& at, int32_t storageBit) {
  // Example: storage bit 13 is written as kPrefix followed by "1:#5", that is byte 13 / 8 and bit
  // 13 % 8.
  at.Put(kPrefix).PutInt(storageBit / 8).Put(":#").Put(static_cast<char>('0' + storageBit % 8));
}

void VM_COMPILER::AppendBitRow(Symbol& bit, std::string_view bitName,
                               std::string_view assemblyName, int32_t storageBit) {
  // The first row of a name is the one every reference finds; later duplicates are only listed.
  const VM_BIT_INFO& row =
      bits.Append(texts_, KeepSpelling(texts_, bit, bitName), texts_.Keep(assemblyName));
  // Storage bit -1 marks a row whose address is its own text rather than a StorageName. rowNumber
  // counts rows from 0, as CodeRecords::BitCode expects.
  if (!bit.HasRow()) {
    bit.row = &row;
    bit.storageBit = storageBit;
    bit.rowNumber = static_cast<uint32_t>(bits.size() - 1);
  }
}

void VM_COMPILER::AddBitInfo(Symbol& bit, std::string_view bitName,
                             std::string_view assemblyName) {
  AppendBitRow(bit, bitName, assemblyName, -1);
}

void VM_COMPILER::AddBitInfo(std::string_view bitName, std::string_view assemblyName) {
  AppendBitRow(names_.Intern(bitName), bitName, assemblyName, -1);
}

bool VM_COMPILER::IsBitAllocated(std::string_view bitName) {
  // A name never seen and a name without a row both give false.
  const Symbol* bit = names_.Find(bitName);
  return bit != nullptr && bit->HasRow();
}

const VM_BIT_INFO* VM_COMPILER::FindBit1(std::string_view bitName) {
  const Symbol* bit = names_.Find(bitName);
  return bit == nullptr ? nullptr : bit->row;
}

void VM_COMPILER::AllocateBit(Symbol& bit, std::string_view bitName) {
  // A name that already has a row, whether predefined or allocated earlier, keeps it, so each name
  // gets at most one storage bit.
  if (!bit.HasRow()) AppendAllocatedBit(bit, bitName);
}

void VM_COMPILER::AllocateBit(std::string_view bitName) {
  AllocateBit(names_.Intern(bitName), bitName);
}

void VM_COMPILER::AppendAllocatedBit(Symbol& bit, std::string_view bitName) {
  char name[StorageName::kRoom];
  TextCursor written(name, false);
  // Bits are numbered in allocation order from 0, so each eight consecutive allocations share one
  // byte number.
  StorageName::Put(written, BitAllocationCounter);
  AppendBitRow(bit, bitName, std::string_view(name, static_cast<size_t>(written.at() - name)),
               BitAllocationCounter);
  ++BitAllocationCounter;
}

Symbol& VM_COMPILER::NewOneShotBit(OneShotPrefix prefix) {
  // Names are only ever added until the next Reset, so every suffix below the remembered
  // one is still taken and the search may resume there.
  Numbering& numbering = names_.NumberingOf(prefix.symbol);
  // nextFree is raised past each taken name and once more past the one allocated. Example: with
  // nextFree 3 and names 3 and 4 taken, 5 is allocated and nextFree is left at 6.
  for (;; ++numbering.nextFree) {
    Symbol& candidate = names_.Numbered(prefix.symbol, numbering.nextFree, prefix.spelling, oneShotName_);
    if (candidate.HasRow()) continue;
    ++numbering.nextFree;
    AppendAllocatedBit(candidate, oneShotName_);
    return candidate;
  }
}

Symbol& VM_COMPILER::NewOneShotBit(std::string_view prefix) {
  return NewOneShotBit({names_.Intern(prefix), prefix});
}

std::string VM_COMPILER::AllocateBitOneShot(std::string_view prefix) {
  // NewOneShotBit has just given the bit a row, which BitName requires.
  return std::string(BitName(NewOneShotBit(prefix)));
}

std::string_view VM_COMPILER::BitAssemblyName(const Symbol& bit) {
  if (bit.HasRow()) return bit.row->AssemblyName();
  // The returned view points into unknownBitScratch_, so it holds only until the next call that
  // writes the scratch.
  unknownBitScratch_.assign(kUnknownBit).append(bit.Spelling());
  return unknownBitScratch_;
}

std::string_view VM_COMPILER::BitName(const Symbol& bit) const {
  // The bit must have a row, because row is dereferenced unchecked.
  return bit.row->BitName();
}

std::string_view VM_COMPILER::BitAssemblyName(std::string_view bitName) {
  const Symbol* bit = names_.Find(bitName);
  if (bit != nullptr && bit->HasRow()) return bit->row->AssemblyName();
  unknownBitScratch_.assign(kUnknownBit).append(bitName);
  return unknownBitScratch_;
}

void VM_COMPILER::DumpBitsTable(LineWriter& sw) const {
  using namespace listing_syntax;
  // Rows are written in append order, duplicates included; each line's exact room is reserved
  // before it is written in place.
  sw.Line(kBitsTableHeader);
  for (const VM_BIT_INFO& row : bits) {
    const size_t room = kRowStart.size() + row.BitName().size() + kRowSeparator.size() +
                        row.AssemblyName().size() + TextCursor::kLineEndRoom;
    sw.Advance(sw.Room(room)
                   .Put(kRowStart)
                   .Put(row.BitName())
                   .Put(kRowSeparator)
                   .Put(row.AssemblyName())
                   .EndLine());
  }
}

std::string VM_COMPILER::GenSymbOneShot() {
  std::string symbol = "$oneShot_";
  // Post-increment means the name uses the counter's current value: with the counter at 10 it is
  // "$oneShot_a".
  return symbol.append(ToHex(GenSymbCountOneShot++));
}

Label VM_COMPILER::GenLabelOneShot(std::string_view prefix) {
  // Only the prefix and the number are kept; the text is formed when the label is printed.
  return {prefix, static_cast<uint32_t>(LabelCountOneShot++)};
}

std::string Label::Text() const { return std::string(prefix) + ToHex(static_cast<int32_t>(number)); }

std::string VM_COMPILER::PopLabel() {
  NeedsToPopLabel = false;
  // NeedsToPopLabel is cleared even when the stack is empty; an error text is then returned in
  // place of a label.
  if (if_labels.empty()) return "*ERROR* nested if else endif";
  std::string label = if_labels.back();
  for (auto it = if_labels.begin(); it != if_labels.end(); ++it) {
    if (*it == label) {
      if_labels.erase(it);
      break;
    }
  }
  return label;
}
