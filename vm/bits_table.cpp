// The bits table: predefined system bits, allocated "$Bits" storage, one-shot names, labels
// and the table dump that closes the listing.
#include <charconv>
#include <cstring>
#include <string>

#include "io/line_writer.h"
#include "text/case_map.h"
#include "vm/vm_compiler.h"

namespace {

struct PredefinedBit {
  const char* bitName;
  const char* assemblyName;
};

constexpr PredefinedBit kPredefinedBits[] = {
    {"$carry", "vmStatus:#Carry"},     {"$zero", "vmStatus:#Zero"},
    {"$negative", "vmStatus:#Neg"},    {"$mcr", "vmSysBits:#Mcr"},
    {"$rung_top", "vmSysBits:#RungTop"}, {"$Bit", "vmSysBits:#Bit"},
};

// Equal bytes, for the short names of the recent-lookup cache: compares eight bytes at a time
// inline instead of calling memcmp.
bool SameBytes(const char* cached, std::string_view name) {
  size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    uint64_t a, b;
    std::memcpy(&a, cached + i, 8);
    std::memcpy(&b, name.data() + i, 8);
    if (a != b) return false;
  }
  for (; i < name.size(); ++i) {
    if (cached[i] != name[i]) return false;
  }
  return true;
}

std::string ToHex(int32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<uint32_t>(value), 16);
  return std::string(digits, result.ptr);
}

}  // namespace

VM_COMPILER::VM_COMPILER(LineWriter& out) : out_(out) {
  mnemo.emplace_back(-1, -1, "*!!! Unknown op !!!* {0} {1} {2} {3} {4}");
  mnemo.emplace_back(-2, -2, "{0}:");
}

void VM_COMPILER::Reset() {
  bits.clear();
  bitIndex_.Clear();
  oneShotNext_.clear();
  recentCount_ = 0;
  for (const PredefinedBit& bit : kPredefinedBits) AppendBitRow(bit.bitName, bit.assemblyName);
  BitAllocationCounter = 0;
  indentCount = 0;
}

int64_t VM_COMPILER::FindBitRow(std::string_view bitName) {
  ++lookupClock_;
  for (size_t i = 0; i < recentCount_; ++i) {
    RecentBit& recent = recentBits_[i];
    if (recent.size == bitName.size() && SameBytes(recent.name, bitName)) {
      recent.lastUse = lookupClock_;
      return recent.row;
    }
  }
  keyScratch_.clear();
  AppendCaseKey(bitName, keyScratch_);
  const uint32_t found = bitIndex_.Find(keyScratch_);
  if (found == BitIndex::kAbsent) return -1;
  RememberRecent(bitName, found);
  return found;
}

void VM_COMPILER::RememberRecent(std::string_view bitName, uint32_t row) {
  // Rows are never removed or reordered before Reset, so a found row stays the answer.
  if (bitName.size() > RecentBit::kMaxName) return;
  size_t victim = recentCount_;
  if (recentCount_ < kRecentBits) {
    ++recentCount_;
  } else {
    victim = 0;
    for (size_t i = 1; i < kRecentBits; ++i) {
      if (recentBits_[i].lastUse < recentBits_[victim].lastUse) victim = i;
    }
  }
  RecentBit& slot = recentBits_[victim];
  std::memcpy(slot.name, bitName.data(), bitName.size());
  slot.size = static_cast<uint8_t>(bitName.size());
  slot.row = row;
  slot.lastUse = lookupClock_;
}

void VM_COMPILER::AppendBitRow(std::string_view bitName, std::string_view assemblyName) {
  keyScratch_.clear();
  AppendCaseKey(bitName, keyScratch_);
  // The first row of a name is the one every lookup finds; later duplicates are only listed.
  bitIndex_.InsertFirst(keyScratch_, static_cast<uint32_t>(bits.size()));
  bits.emplace_back(std::string(bitName), std::string(assemblyName));
}

void VM_COMPILER::AddBitInfo(std::string_view bitName, std::string_view assemblyName) {
  AppendBitRow(bitName, assemblyName);
}

bool VM_COMPILER::IsBitAllocated(std::string_view bitName) { return FindBitRow(bitName) >= 0; }

const VM_BIT_INFO* VM_COMPILER::FindBit1(std::string_view bitName) {
  const int64_t row = FindBitRow(bitName);
  return row < 0 ? nullptr : &bits[static_cast<size_t>(row)];
}

void VM_COMPILER::AllocateBit(std::string_view bitName) {
  if (!IsBitAllocated(bitName)) AppendAllocatedBit(bitName);
}

void VM_COMPILER::AppendAllocatedBit(std::string_view bitName) {
  const int32_t byte = BitAllocationCounter / 8;
  const int32_t bit = BitAllocationCounter % 8;
  ++BitAllocationCounter;
  std::string assemblyName = "$Bits";
  assemblyName.append(std::to_string(byte)).append(":#").append(std::to_string(bit));
  AppendBitRow(bitName, assemblyName);
}

std::string VM_COMPILER::AllocateBitOneShot(std::string_view prefix) {
  // Names are only ever added until the next Reset, so every suffix below the remembered
  // one is still taken and the search may resume there.
  std::string prefixKey;
  AppendCaseKey(prefix, prefixKey);
  int64_t& next = oneShotNext_[prefixKey];
  std::string name;
  for (;; ++next) {
    name.clear();
    name.push_back('$');
    name.append(prefix).append("_").append(std::to_string(next));
    if (!IsBitAllocated(name)) break;
  }
  ++next;
  AppendAllocatedBit(name);  // just found free: what AllocateBit would do, without a second look
  return name;
}

std::string_view VM_COMPILER::BitAssemblyName(std::string_view bitName) {
  const int64_t row = FindBitRow(bitName);
  if (row >= 0) return bits[static_cast<size_t>(row)].AssemblyName();
  unknownBitScratch_.assign("*ERROR* unknow bit ").append(bitName);
  return unknownBitScratch_;
}

void VM_COMPILER::DumpBitsTable(LineWriter& sw) const {
  sw.Line(";=== Bits Table ===");
  for (const VM_BIT_INFO& row : bits) {
    sw.Put("; ").Put(row.BitName()).Put(" = ").Put(row.AssemblyName()).EndLine();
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
