// The bits table: predefined system bits, allocated "$Bits" storage, one-shot names, labels
// and the table dump that closes the listing.
#include <charconv>
#include <cstring>
#include <string>

#include "io/line_writer.h"
#include "vm/instruction_set.h"
#include "vm/vm_compiler.h"

namespace {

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
      accumulator_(names.Intern("$Bit")) {
  mnemo.emplace_back(-1, -1, "*!!! Unknown op !!!* {0} {1} {2} {3} {4}");
  mnemo.emplace_back(-2, -2, "{0}:");
}

VM_COMPILER::VM_COMPILER(LineWriter& out) : VM_COMPILER(out, *new SymbolTable) {
  ownNames_.reset(&names_);
}

void VM_COMPILER::Reset() {
  bits.clear();
  names_.ForgetRows();
  for (const SystemBit& bit : kSystemBits) AddBitInfo(bit.name, bit.address);
  BitAllocationCounter = 0;
  indentCount = 0;
}

std::string_view VM_COMPILER::StorageName::Of(int32_t storageBit) {
  char* end = std::to_chars(text + kPrefix.size(), text + sizeof text, storageBit / 8).ptr;
  *end++ = ':';
  *end++ = '#';
  *end++ = static_cast<char>('0' + storageBit % 8);
  return {text, static_cast<size_t>(end - text)};
}

void VM_COMPILER::AppendBitRow(Symbol& bit, std::string_view bitName,
                               std::string_view assemblyName, int32_t storageBit) {
  // The first row of a name is the one every reference finds; later duplicates are only listed.
  if (bit.row < 0) {
    bit.row = static_cast<int32_t>(bits.size());
    bit.storageBit = storageBit;
  }
  bits.emplace_back(KeepSpelling(texts_, bit, bitName), texts_.Keep(assemblyName));
}

void VM_COMPILER::AddBitInfo(Symbol& bit, std::string_view bitName,
                             std::string_view assemblyName) {
  AppendBitRow(bit, bitName, assemblyName, -1);
}

void VM_COMPILER::AddBitInfo(std::string_view bitName, std::string_view assemblyName) {
  AppendBitRow(names_.Intern(bitName), bitName, assemblyName, -1);
}

bool VM_COMPILER::IsBitAllocated(std::string_view bitName) {
  const Symbol* bit = names_.Find(bitName);
  return bit != nullptr && bit->row >= 0;
}

const VM_BIT_INFO* VM_COMPILER::FindBit1(std::string_view bitName) {
  const Symbol* bit = names_.Find(bitName);
  return bit == nullptr || bit->row < 0 ? nullptr : &bits[static_cast<size_t>(bit->row)];
}

void VM_COMPILER::AllocateBit(Symbol& bit, std::string_view bitName) {
  if (bit.row < 0) AppendAllocatedBit(bit, bitName);
}

void VM_COMPILER::AllocateBit(std::string_view bitName) {
  AllocateBit(names_.Intern(bitName), bitName);
}

void VM_COMPILER::AppendAllocatedBit(Symbol& bit, std::string_view bitName) {
  StorageName name;
  AppendBitRow(bit, bitName, name.Of(BitAllocationCounter), BitAllocationCounter);
  ++BitAllocationCounter;
}

Symbol& VM_COMPILER::NewOneShotBit(std::string_view prefix) {
  // Names are only ever added until the next Reset, so every suffix below the remembered
  // one is still taken and the search may resume there.
  Symbol& counter = names_.Intern(prefix);
  std::string name;
  for (;; ++counter.nextOneShot) {
    name.assign(1, '$').append(prefix).append("_").append(std::to_string(counter.nextOneShot));
    Symbol& candidate = names_.Intern(name);
    if (candidate.row >= 0) continue;
    ++counter.nextOneShot;
    AppendAllocatedBit(candidate, name);
    return candidate;
  }
}

std::string VM_COMPILER::AllocateBitOneShot(std::string_view prefix) {
  return std::string(BitName(NewOneShotBit(prefix)));
}

std::string_view VM_COMPILER::BitAssemblyName(const Symbol& bit) {
  if (bit.row >= 0) return bits[static_cast<size_t>(bit.row)].AssemblyName();
  unknownBitScratch_.assign(kUnknownBit).append(bit.Spelling());
  return unknownBitScratch_;
}

std::string_view VM_COMPILER::BitName(const Symbol& bit) const {
  return bits[static_cast<size_t>(bit.row)].BitName();
}

std::string_view VM_COMPILER::BitAssemblyName(std::string_view bitName) {
  const Symbol* bit = names_.Find(bitName);
  if (bit != nullptr && bit->row >= 0) return bits[static_cast<size_t>(bit->row)].AssemblyName();
  unknownBitScratch_.assign(kUnknownBit).append(bitName);
  return unknownBitScratch_;
}

void VM_COMPILER::DumpBitsTable(LineWriter& sw) const {
  using namespace listing_syntax;
  sw.Line(kBitsTableHeader);
  for (const VM_BIT_INFO& row : bits) {
    sw.Put(kRowStart).Put(row.BitName()).Put(kRowSeparator).Put(row.AssemblyName()).EndLine();
  }
}

std::string VM_COMPILER::GenSymbOneShot() {
  std::string symbol = "$oneShot_";
  return symbol.append(ToHex(GenSymbCountOneShot++));
}

std::string VM_COMPILER::GenLabelOneShot(std::string_view prefix) {
  return std::string(prefix) + ToHex(LabelCountOneShot++);
}

std::string VM_COMPILER::PopLabel() {
  NeedsToPopLabel = false;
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
