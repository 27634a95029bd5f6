// Decoding a listing: one pass over its lines, then labels and bits-table addresses resolved.
#include "machine/listing.h"

#include <algorithm>

#include "machine/text_lines.h"
#include "machine/view_table.h"

#include "text/case_map.h"
#include "text/number.h"
#include "text/quoted.h"
#include "vm/instruction_set.h"

std::string NameKey(std::string_view name) {
  std::string key;
  AppendCaseKey(name, key);
  return key;
}

namespace {

using namespace listing_syntax;

bool IsLabelCharacter(char c, bool first) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         (!first && c >= '0' && c <= '9');
}

// The length of a label at the start of `text` followed by ": ", or 0.
size_t LabelLength(std::string_view text) {
  size_t length = 0;
  while (length < text.size() && IsLabelCharacter(text[length], length == 0)) ++length;
  return length > 0 && text.substr(length).starts_with(kLabelEnd) ? length : 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int64_t CharacterColumn(std::string_view line, size_t byteOffset) {
  int64_t column = 1;
  for (size_t i = 0; i < byteOffset && i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

Op::Code SkipCode(Condition condition) {
  switch (condition) {
    case Condition::kLessOrEqual: return Op::kSkipIfLessOrEqual;
    case Condition::kGreaterOrEqual: return Op::kSkipIfGreaterOrEqual;
    case Condition::kGreater: return Op::kSkipIfGreater;
    case Condition::kLess: return Op::kSkipIfLess;
    case Condition::kNotEqual: return Op::kSkipIfNotEqual;
    case Condition::kEqual: break;
  }
  return Op::kSkipIfEqual;
}

}  // namespace

class ListingDecoder {
 public:
  explicit ListingDecoder(Listing& out) : out_(out) {
    for (const SystemBit& bit : kSystemBits) AddressSlot(bit.address, 0);
  }

  void Line(std::string_view text, int64_t number) {
    line_ = text;
    number_ = number;
    if (inTable_) return TableLine(text);
    size_t at = 0;
    while (const size_t length = LabelLength(text.substr(at))) {
      DefineLabel(text.substr(at, length), at);
      at += length + kLabelEnd.size();
    }
    const std::string_view rest = text.substr(at);
    const size_t first = rest.find_first_not_of(" \t");
    if (first == std::string_view::npos) return;
    if (rest == kBitsTableHeader) {
      if (at > 0) Fail(0, "a label stands before the bits table");
      inTable_ = true;
    } else if (rest[first] != ';') {
      InstructionLine(rest, at);
    }
  }

  void Finish(int64_t lastLine) {
    number_ = lastLine;
    line_ = {};
    if (!inTable_) Fail(0, "the listing has no bits table (" + Quoted(kBitsTableHeader) + ")");
    for (const Fixup& fixup : labelUses_) {
      const uint32_t* target = labels_.Find(fixup.label);
      if (target == nullptr) FailAt(fixup.where, "unknown label " + Quoted(fixup.label));
      Op& op = out_.code_[fixup.index];
      op.operand = *target;
      if (*target <= fixup.index) op.code = Op::kGotoBack;
    }
    for (uint32_t slot = 0; slot < firstUse_.size(); ++slot) {
      if (!inBitsTable_[slot] && firstUse_[slot].line > 0) {
        FailAt(firstUse_[slot],
               "address " + Quoted(out_.addresses_[slot]) + " is not in the bits table");
      }
    }
    out_.code_.push_back({Op::kEnd});
    out_.code_.push_back({Op::kEnd});
  }

 private:
  // A place in the listing; the text is a view into the listing being decoded, and the
  // column is counted only for a message.
  struct Where {
    int64_t line = 0;
    size_t byteOffset = 0;
    std::string_view text;
  };
  struct Fixup {
    std::string_view label;
    uint32_t index;
    Where where;
  };

  [[noreturn]] void FailAt(const Where& where, std::string reason) {
    Diagnostic found;
    found.line = where.line;
    found.column = where.text.empty() ? 0 : CharacterColumn(where.text, where.byteOffset);
    found.sourceLine = std::string(where.text);
    found.reason = std::move(reason);
    throw ListingError(std::move(found));
  }
  [[noreturn]] void Fail(size_t byteOffset, std::string reason) {
    FailAt(Here(byteOffset), std::move(reason));
  }
  Where Here(size_t byteOffset) const {
    return {number_, byteOffset, line_};
  }

  void DefineLabel(std::string_view label, size_t at) {
    if (labels_.Find(label) != nullptr) Fail(at, "label " + Quoted(label) + " is defined twice");
    labels_.Add(label, static_cast<uint32_t>(out_.code_.size()));
  }

  void InstructionLine(std::string_view text, size_t at) {
    const size_t end = text.find(kOperandEnd);
    std::string_view body = text.substr(0, end);
    while (!body.empty() && IsBlank(body.back())) body.remove_suffix(1);
    const size_t blank = body.find(' ');
    const std::string_view mnemonic = body.substr(0, blank);
    const std::string_view operand =
        blank == std::string_view::npos ? std::string_view() : body.substr(blank + 1);
    const size_t operandAt = at + (blank == std::string_view::npos ? body.size() : blank + 1);
    const InstructionRow* row = nullptr;
    for (const InstructionRow& candidate : kInstructions) {
      if (candidate.mnemonic == mnemonic) row = &candidate;
    }
    if (row == nullptr) Fail(at, "unknown instruction " + Quoted(mnemonic));
    out_.lines_.push_back(static_cast<uint32_t>(number_));
    out_.code_.push_back(Decode(*row, operand, operandAt));
  }

  Op Decode(const InstructionRow& row, std::string_view operand, size_t at) {
    const std::string_view name = row.mnemonic;
    switch (row.operand) {
      case OperandShape::kBit: {
        if (operand.empty()) Fail(at, std::string(name) + " needs a bit's address");
        const uint32_t slot = AddressSlot(operand, at);
        const Op::Code code = BitCode(row.id);
        if (code == Op::kSetBit || code == Op::kClearBit || code == Op::kPutBit) {
          out_.written_[slot] = true;
        }
        return {code, slot};
      }
      case OperandShape::kLabel:
        if (operand.empty()) Fail(at, std::string(name) + " needs a label");
        labelUses_.push_back({operand, static_cast<uint32_t>(out_.code_.size()), Here(at)});
        return {Op::kGoto};
      case OperandShape::kVariable:
        return {VariableCode(row.id), VariableSlot(name, operand, at)};
      case OperandShape::kValue:
        if (const std::optional<int32_t> number = ParseNumber(operand)) {
          return {ValueCode(row.id, true), static_cast<uint32_t>(*number)};
        }
        return {ValueCode(row.id, false), VariableSlot(name, operand, at)};
      case OperandShape::kNone:
        if (!operand.empty()) {
          Fail(at, std::string(name) + " takes no operand, found " + Quoted(operand));
        }
        return {NoOperandCode(row.id)};
      case OperandShape::kCondition:
        for (const ConditionRow& condition : kConditions) {
          if (condition.name == operand) return {SkipCode(condition.condition)};
        }
        Fail(at, "unknown condition " + Quoted(operand));
    }
    Fail(at, "unknown operand shape");
  }

  static Op::Code BitCode(Instruction id) {
    switch (id) {
      case Instruction::kSetBit: return Op::kSetBit;
      case Instruction::kClearBit: return Op::kClearBit;
      case Instruction::kGetBit: return Op::kGetBit;
      case Instruction::kPutBit: return Op::kPutBit;
      case Instruction::kSkipIfBitSet: return Op::kSkipIfBitSet;
      default: return Op::kSkipIfBitClear;
    }
  }
  static Op::Code NoOperandCode(Instruction id) {
    switch (id) {
      case Instruction::kAddR: return Op::kAddR;
      case Instruction::kSubR: return Op::kSubR;
      case Instruction::kMulR: return Op::kMulR;
      case Instruction::kDivR: return Op::kDivR;
      case Instruction::kModR: return Op::kModR;
      default: return Op::kSub;
    }
  }
  static Op::Code VariableCode(Instruction id) {
    switch (id) {
      case Instruction::kClear: return Op::kClear;
      case Instruction::kStoreR: return Op::kStoreR;
      default: return Op::kInc;  // vmInc and vmIncTmr
    }
  }
  static Op::Code ValueCode(Instruction id, bool number) {
    switch (id) {
      case Instruction::kLoadA: return number ? Op::kLoadANumber : Op::kLoadA;
      case Instruction::kLoadB: return number ? Op::kLoadBNumber : Op::kLoadB;
      default: return number ? Op::kLoadRNumber : Op::kLoadR;
    }
  }

  uint32_t AddressSlot(std::string_view address, size_t at) {
    // Storage bits, nearly every operand, are found by their number, without hashing.
    const int64_t storage = StorageBit(address);
    uint32_t* known = storage >= 0 ? StorageSlot(storage) : slotOfAddress_.Find(address);
    if (known != nullptr && *known != kNone) return *known;
    const auto slot = static_cast<uint32_t>(out_.addresses_.size());
    if (storage >= 0) {
      *StorageSlot(storage) = slot;
    } else {
      slotOfAddress_.Add(address, slot);
    }
    out_.addresses_.emplace_back(address);
    out_.written_.push_back(false);
    inBitsTable_.push_back(false);
    firstUse_.push_back(number_ > 0 && !inTable_ ? Here(at) : Where{});
    return slot;
  }

  uint32_t VariableSlot(std::string_view mnemonic, std::string_view name, size_t at) {
    if (name.empty()) Fail(at, std::string(mnemonic) + " needs a variable");
    if (IsNumber(name)) {
      Fail(at, std::string(mnemonic) + " needs a variable, found the number " + std::string(name));
    }
    key_.clear();
    AppendCaseKey(name, key_);
    if (const auto known = out_.variableOfKey_.find(key_); known != out_.variableOfKey_.end()) {
      return known->second;
    }
    const auto slot = static_cast<uint32_t>(out_.variableNames_.size());
    out_.variableOfKey_.emplace(key_, slot);
    out_.variableNames_.emplace_back(name);
    return slot;
  }

  void TableLine(std::string_view text) {
    if (text.find_first_not_of(" \t") == std::string_view::npos) return;
    const size_t separator = text.find(kRowSeparator, kRowStart.size());
    if (!text.starts_with(kRowStart) || separator == std::string_view::npos) {
      Fail(0, "a bits-table row \"; NAME = ADDRESS\" was expected");
    }
    const std::string_view name = text.substr(kRowStart.size(), separator - kRowStart.size());
    const std::string_view address = text.substr(separator + kRowSeparator.size());
    if (address.empty()) Fail(text.size(), "the row gives no address");
    const uint32_t slot = AddressSlot(address, 0);
    inBitsTable_[slot] = true;
    // The first row of a name is the one its instructions use.
    const auto row = static_cast<uint32_t>(out_.rows_.size());
    if (out_.rowOfKey_.emplace(NameKey(name), row).second) {
      out_.rows_.push_back({std::string(name), slot});
    }
  }

  Listing& out_;
  std::string_view line_;
  int64_t number_ = 0;
  bool inTable_ = false;
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr int64_t kMaxStorageBits = int64_t{1} << 28;

  // The bit number of a "$Bits<byte>:#<bit>" address as the compiler writes them (no leading
  // zeros, bit 0 to 7), or -1.
  static int64_t StorageBit(std::string_view address) {
    constexpr std::string_view kPrefix = "$Bits";
    if (!address.starts_with(kPrefix) || address.size() < kPrefix.size() + 4) return -1;
    const std::string_view digits =
        address.substr(kPrefix.size(), address.size() - kPrefix.size() - 3);
    const std::string_view tail = address.substr(address.size() - 3);
    if (tail[0] != ':' || tail[1] != '#' || tail[2] < '0' || tail[2] > '7') return -1;
    if (digits.size() > 1 && digits[0] == '0') return -1;
    int64_t byte = 0;
    for (char c : digits) {
      if (c < '0' || c > '9' || byte > kMaxStorageBits / 80) return -1;
      byte = byte * 10 + (c - '0');
    }
    return byte * 8 + (tail[2] - '0');
  }
  uint32_t* StorageSlot(int64_t storageBit) {
    const auto index = static_cast<size_t>(storageBit);
    if (index >= storageSlots_.size()) {
      storageSlots_.resize(std::max(index + 1, storageSlots_.size() * 2), kNone);
    }
    return &storageSlots_[index];
  }

  ViewTable labels_;
  std::vector<Fixup> labelUses_;
  ViewTable slotOfAddress_;
  std::vector<uint32_t> storageSlots_;  // by "$Bits" bit number
  std::string key_;  // a variable's case key, built in place
  std::vector<bool> inBitsTable_;  // per bit slot
  std::vector<Where> firstUse_;    // per bit slot: the first instruction naming it
};

Listing Listing::Decode(std::string_view text) {
  Listing listing;
  // About one instruction per 24 bytes of a compiled listing: room made once, not by doubling.
  listing.code_.reserve(text.size() / 24 + 2);
  listing.lines_.reserve(text.size() / 24);
  ListingDecoder decoder(listing);
  const int64_t lines =
      ForEachLine(text, [&](std::string_view line, int64_t number) { decoder.Line(line, number); });
  decoder.Finish(lines);
  return listing;
}

std::optional<Watched> Listing::Find(std::string_view name) const {
  std::optional<Watched> found = FindBit(name);
  return found ? found : FindVariable(name);
}

std::optional<Watched> Listing::FindBit(std::string_view name) const {
  const auto bit = rowOfKey_.find(NameKey(name));
  if (bit == rowOfKey_.end()) return std::nullopt;
  const Row& row = rows_[bit->second];
  return Watched{Watched::Kind::kBit, row.slot, row.name};
}

std::optional<Watched> Listing::FindVariable(std::string_view name) const {
  const auto variable = variableOfKey_.find(NameKey(name));
  if (variable == variableOfKey_.end()) return std::nullopt;
  return Watched{Watched::Kind::kVariable, variable->second, variableNames_[variable->second]};
}

std::vector<Watched> Listing::DefaultWatches() const {
  const auto isStorage = [&](uint32_t slot) {
    return slot < std::size(kSystemBits) || addresses_[slot].starts_with('$');
  };
  std::vector<Watched> watches;
  std::vector<bool> taken(addresses_.size());
  for (const Row& row : rows_) {
    if (isStorage(row.slot) || row.name.starts_with('$') || taken[row.slot]) continue;
    taken[row.slot] = true;
    watches.push_back({Watched::Kind::kBit, row.slot, row.name});
  }
  for (const Row& row : rows_) {
    if (!isStorage(row.slot) || row.name.starts_with('$') || taken[row.slot]) continue;
    if (!written_[row.slot]) continue;
    taken[row.slot] = true;
    watches.push_back({Watched::Kind::kBit, row.slot, row.name});
  }
  return watches;
}

uint32_t Listing::InstructionAtLine(int64_t line) const {
  if (line > UINT32_MAX) return static_cast<uint32_t>(lines_.size());
  const auto at = std::lower_bound(lines_.begin(), lines_.end(),
                                   static_cast<uint32_t>(std::max<int64_t>(line, 0)));
  return static_cast<uint32_t>(at - lines_.begin());
}
