// Records to decoded code: each operand checked against its instruction's row and turned into
// a slot, a number or an instruction index, once.
#include "machine/listing_builder.h"

#include <algorithm>
#include <string>

#include "text/case_map.h"
#include "text/number.h"
#include "text/quoted.h"

namespace {

// Columns count character starts: UTF-8 continuation bytes (10xxxxxx) add nothing. For "éx" with
// byte offset 2, byte 0xC3 adds one and 0xA9 adds none, so 'x' is at column 2.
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
    case Condition::kEqual: return Op::kSkipIfEqual;
    case Condition::kLess: return Op::kSkipIfLess;
    case Condition::kNotEqual: return Op::kSkipIfNotEqual;
  }
  // Reached only for a value outside the enumeration.
  return Op::kSkipIfEqual;
}

// The decoded code of an instruction; `number` for a value given as a number.
[[gnu::always_inline]] inline Op::Code CodeOf(Instruction id, bool number) {
  switch (id) {
    case Instruction::kSetBit: return Op::kSetBit;
    case Instruction::kClearBit: return Op::kClearBit;
    case Instruction::kGetBit: return Op::kGetBit;
    case Instruction::kPutBit: return Op::kPutBit;
    case Instruction::kSkipIfBitSet: return Op::kSkipIfBitSet;
    case Instruction::kSkipIfBitClear: return Op::kSkipIfBitClear;
    case Instruction::kGoto: return Op::kGoto;
    case Instruction::kClear: return Op::kClear;
    case Instruction::kLoadA: return number ? Op::kLoadANumber : Op::kLoadA;
    case Instruction::kLoadB: return number ? Op::kLoadBNumber : Op::kLoadB;
    case Instruction::kLoadR: return number ? Op::kLoadRNumber : Op::kLoadR;
    case Instruction::kStoreR: return Op::kStoreR;
    case Instruction::kSub: return Op::kSub;
    case Instruction::kSkipIfFlagSet: return Op::kSkipIfEqual;  // the condition decides
    case Instruction::kInc: return Op::kInc;
    // Both increments decode to the same kInc.
    case Instruction::kIncTmr: return Op::kInc;
    case Instruction::kAddR: return Op::kAddR;
    case Instruction::kSubR: return Op::kSubR;
    case Instruction::kMulR: return Op::kMulR;
    case Instruction::kDivR: return Op::kDivR;
    case Instruction::kModR: return Op::kModR;
  }
  return Op::kEnd;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The bit number of a "$Bits<byte>:#<bit>" address as the compiler writes them (no leading
// zeros, at most 15 digits, bit 0 to 7), or -1. Any number is fine: slots follow the addresses
// a listing names, not their numbers.
int64_t StorageBit(std::string_view address) {
  // For "$Bits12:#3", the digits are "12" and the tail is ":#3", giving 12*8+3 = 99. The size
  // check needs at least one digit plus ":#b". At most 15 digits keep byte*8 well inside int64_t.
  constexpr std::string_view kPrefix = "$Bits";
  constexpr size_t kMaxDigits = 15;
  if (!address.starts_with(kPrefix) || address.size() < kPrefix.size() + 4) return -1;
  const std::string_view digits =
      address.substr(kPrefix.size(), address.size() - kPrefix.size() - 3);
  const std::string_view tail = address.substr(address.size() - 3);
  if (tail[0] != ':' || tail[1] != '#' || tail[2] < '0' || tail[2] > '7') return -1;
  if ((digits.size() > 1 && digits[0] == '0') || digits.size() > kMaxDigits) return -1;
  int64_t byte = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return -1;
    byte = byte * 10 + (c - '0');
  }
  return byte * 8 + (tail[2] - '0');
}

}  // namespace

// Copies of texts in large blocks that never move, so tables can key on views of them.
class ListingBuilder::TextStore {
 public:
  std::string_view Keep(std::string_view text) {
    // A text larger than the room left opens a new block of at least kBlock bytes. The rest of the
    // old block is left unused. Blocks are never freed or moved while the store lives, so the
    // returned views stay valid.
    if (text.size() > room_) {
      const size_t size = std::max(kBlock, text.size());
      blocks_.push_back(std::make_unique<char[]>(size));
      next_ = blocks_.back().get();
      room_ = size;
    }
    char* copy = next_;
    std::copy(text.begin(), text.end(), copy);
    next_ += text.size();
    room_ -= text.size();
    return {copy, text.size()};
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  size_t room_ = 0;
};

void ListingBuilder::Fail(const ListingPlace& where, std::string reason) {
  ThrowListingError(where, std::move(reason));
}

ListingBuilder::ListingBuilder() : texts_(std::make_unique<TextStore>()) {
  // The system bits are registered first so they take slots 0 upward. BitSlot's linear search and
  // DefaultWatches' storage test rely on that order.
  for (const SystemBit& bit : kSystemBits) BitSlot(bit.address);
}

ListingBuilder::~ListingBuilder() = default;

void ListingBuilder::ReserveRows(size_t rows) {
  // Names of a dozen bytes or so, as the compiler makes them.
  constexpr size_t kNameBytes = 16;
  out_.rowNames_.Reserve(rows, rows * kNameBytes);
  out_.rowSlots_.reserve(rows);
  out_.rowOfKey_.Reserve(rows);
  // New entries are kNoRow, which NewRowSlot reads as a row with no slot yet.
  if (slotOfRow_.size() < rows) slotOfRow_.resize(rows, kNoRow);
}

void ListingBuilder::Reserve(size_t instructions) {
  out_.code_.reserve(instructions + 2);
  out_.lines_.reserve(instructions);
}

void ThrowListingError(const ListingPlace& where, std::string reason) {
  Diagnostic found;
  found.line = where.line;
  // Without the line's text there is no column to count, so 0 is reported.
  found.column = where.text.empty() ? 0 : CharacterColumn(where.text, where.byteOffset);
  found.sourceLine = std::string(where.text);
  found.reason = std::move(reason);
  throw ListingError(std::move(found));
}

void ListingBuilder::AddLabel(std::string_view label, const ListingPlace& where) {
  if (label.empty()) Fail(where, "a label needs a name");
  if (labels_.Find(label) != nullptr) Fail(where, "label " + Quoted(label) + " is defined twice");
  // The label's value is the index the next pushed instruction will take, which is the one it
  // labels. The name is copied into texts_ because the caller's view may not outlive the builder.
  labels_.Add(texts_->Keep(label), static_cast<uint32_t>(out_.code_.size()));
}

// Inlined into the per-instruction paths, which run once for every instruction.
[[gnu::always_inline]] inline uint32_t ListingBuilder::OperandSlot(uint32_t row, std::string_view address,
                                     const ListingPlace& where) {
  const uint32_t slot = RowSlot(row, address);
  if (firstUseLine_[slot] == 0) [[unlikely]] {
    // The line is stored plus one so that 0 means no use yet; clamping to UINT32_MAX-1 keeps the
    // +1 from wrapping. Finish subtracts the 1 again.
    firstUseLine_[slot] = static_cast<uint32_t>(std::clamp<int64_t>(where.line, 0, UINT32_MAX - 1)) + 1;
    // With transient texts the place's text view would dangle later, so only the line is kept.
    if (!transientTexts_) firstUsePlace_[slot] = where;
  }
  return slot;
}

[[gnu::always_inline]] inline void ListingBuilder::Push(Op op, int64_t line) {
  // Lines and code are pushed together, so lines_[i] is always the line of code_[i]; LineOf and
  // Finish's error places depend on this.
  out_.lines_.push_back(static_cast<uint32_t>(std::clamp<int64_t>(line, 0, UINT32_MAX)));
  out_.code_.push_back(op);
}

void ListingBuilder::AddNumberedLabel(std::string_view label, uint32_t number,
                                      const ListingPlace& where) {
  if (number >= codeOfNumber_.size()) {
    // The table at least doubles, so rising label numbers resize it only a few times; from size 4,
    // number 10 gives max(11, 8) = 11. New entries are kNoRow, meaning not yet defined.
    codeOfNumber_.resize(std::max<size_t>(number + 1, codeOfNumber_.size() * 2), kNoRow);
  }
  uint32_t& code = codeOfNumber_[number];
  if (code != kNoRow) Fail(where, "label " + Quoted(label) + " is defined twice");
  code = static_cast<uint32_t>(out_.code_.size());
}

void ListingBuilder::AddNumberedGoto(std::string_view label, uint32_t number,
                                     const ListingPlace& where) {
  // The target may lie ahead, so the goto's number and its index are recorded and a kGoto with
  // operand 0 is pushed; Finish overwrites the operand. numberedTexts_ keeps the label text at the
  // same position for Finish's error.
  numberedUses_.push_back({number, static_cast<uint32_t>(out_.code_.size())});
  numberedTexts_.Add(label);
  Push({Op::kGoto}, where.line);
}

void ListingBuilder::AddInstruction(const InstructionRecord& record) {
  Push(Decode(record), record.where.line);
}

void ListingBuilder::AddBitInstruction(Instruction id, uint32_t row, std::string_view address,
                                       const ListingPlace& where) {
  // What Decode does for a bit's instruction, without the steps any other instruction needs.
  if (RowOf(id).operand != OperandShape::kBit || address.empty()) {
    return AddInstruction({id, Operand::Text(address), where, row});
  }
  const uint32_t slot = OperandSlot(row, address, where);
  const Op::Code code = CodeOf(id, false);
  // Only set, clear and put count as writing the slot; get and the bit skips only read it.
  // DefaultWatches reads this flag through Writes.
  if (code == Op::kSetBit || code == Op::kClearBit || code == Op::kPutBit) out_.written_[slot] = true;
  Push({code, slot}, where.line);
}

Op ListingBuilder::Decode(const InstructionRecord& record) {
  const InstructionRow& row = RowOf(record.id);
  const Operand& operand = record.operand;
  const ListingPlace& where = record.where;
  const std::string_view name = row.mnemonic;
  const bool isText = operand.kind == Operand::Kind::kText;
  switch (row.operand) {
    case OperandShape::kBit: {
      if (!isText || operand.text.empty()) Fail(where, std::string(name) + " needs a bit's address");
      const uint32_t slot = OperandSlot(record.row, operand.text, where);
      const Op::Code code = CodeOf(row.id, false);
      if (code == Op::kSetBit || code == Op::kClearBit || code == Op::kPutBit) {
        out_.written_[slot] = true;
      }
      return {code, slot};
    }
    case OperandShape::kLabel:
      if (!isText || operand.text.empty()) Fail(where, std::string(name) + " needs a label");
      // Label targets may come later in the listing, so the use is kept with its instruction index
      // and place, and Finish resolves it.
      labelUses_.push_back(
          {texts_->Keep(operand.text), static_cast<uint32_t>(out_.code_.size()), Kept(where)});
      return {Op::kGoto};
    case OperandShape::kVariable:
      return {CodeOf(row.id, false), VariableSlot(name, operand, where)};
    case OperandShape::kValue:
      if (operand.kind == Operand::Kind::kNumber) {
        // The number is kept as its 32 raw bits: -1 is stored as 4294967295, and Op::Number casts
        // it back to -1.
        return {CodeOf(row.id, true), static_cast<uint32_t>(operand.number)};
      }
      return {CodeOf(row.id, false), VariableSlot(name, operand, where)};
    case OperandShape::kNone:
      if (operand.kind == Operand::Kind::kNumber) {
        Fail(where, std::string(name) + " takes no operand, found " + std::to_string(operand.number));
      }
      if (isText && !operand.text.empty()) {
        Fail(where, std::string(name) + " takes no operand, found " + Quoted(operand.text));
      }
      return {CodeOf(row.id, false)};
    case OperandShape::kCondition:
      // Condition names must match the text exactly, and they are tried in kConditions order.
      for (const ConditionRow& condition : kConditions) {
        if (isText && condition.name == operand.text) return {SkipCode(condition.condition)};
      }
      Fail(where, isText ? "unknown condition " + Quoted(operand.text)
                         : std::string(name) + " needs a condition");
  }
  // Fail always throws through ThrowListingError, so no path leaves Decode without an Op.
  Fail(where, "unknown operand shape");
}

ListingPlace ListingBuilder::Kept(const ListingPlace& where) const {
  return transientTexts_ ? ListingPlace{where.line, {}, 0} : where;
}

uint32_t ListingBuilder::NewRowSlot(uint32_t row, std::string_view address) {
  // An instruction without a table row (kNoRow) is looked up by its address every time. A row's
  // slot is cached on first use, so later uses of that row skip the address lookup.
  if (row == kNoRow) return BitSlot(address);
  if (row >= slotOfRow_.size()) slotOfRow_.resize(std::max<size_t>(row + 1, slotOfRow_.size() * 2), kNoRow);
  uint32_t& slot = slotOfRow_[row];
  if (slot == kNoRow) slot = BitSlot(address);
  return slot;
}

uint32_t ListingBuilder::BitSlot(std::string_view address) {
  // Storage bits, nearly every operand, are found by their number, without hashing the text.
  const int64_t storage = StorageBit(address);
  if (storage < 0) {
    // The system's bits, in nearly every rung, hold the first slots, made by the constructor.
    for (uint32_t slot = 0; slot < std::size(kSystemBits) && slot < out_.addresses_.size(); ++slot) {
      if (kSystemBits[slot].address == address) return slot;
    }
  }
  if (storage >= 0 && static_cast<uint64_t>(storage) < denseStorageSlots_.size() &&
      denseStorageSlots_[storage] != kNoRow) {
    return denseStorageSlots_[storage];
  }
  const uint32_t* known =
      storage >= 0 ? storageSlots_.Find(static_cast<uint64_t>(storage)) : slotOfAddress_.Find(address);
  if (known != nullptr) return *known;
  const auto slot = static_cast<uint32_t>(out_.addresses_.size());
  // The compiler numbers its storage bits from 0 up: those are kept by number in a plain
  // array, as long as the array stays within a few words per slot; any other in the table.
  const uint64_t denseLimit = 8 * (static_cast<uint64_t>(slot) + 4096);
  if (storage >= 0 && static_cast<uint64_t>(storage) < denseLimit) {
    if (static_cast<uint64_t>(storage) >= denseStorageSlots_.size()) {
      // The array doubles as it grows, but never past denseLimit, and new entries are kNoRow.
      denseStorageSlots_.resize(
          std::min(denseLimit, std::max<uint64_t>(storage + 1, 2 * denseStorageSlots_.size())), kNoRow);
    }
    denseStorageSlots_[storage] = slot;
  } else if (storage >= 0) {
    storageSlots_.Add(static_cast<uint64_t>(storage), slot);
  } else {
    slotOfAddress_.Add(texts_->Keep(address), slot);
  }
  // Every per-slot vector grows here together, so all of them are indexed by the same slot.
  out_.addresses_.Add(address);
  out_.written_.push_back(false);
  inBitsTable_.push_back(false);
  firstUseLine_.push_back(0);
  if (!transientTexts_) firstUsePlace_.emplace_back();
  return slot;
}

uint32_t ListingBuilder::VariableSlot(std::string_view mnemonic, const Operand& operand,
                                      const ListingPlace& where) {
  if (operand.kind == Operand::Kind::kNumber) {
    Fail(where, std::string(mnemonic) + " needs a variable, found the number " + std::to_string(operand.number));
  }
  const std::string_view variable = operand.text;
  if (variable.empty()) Fail(where, std::string(mnemonic) + " needs a variable");
  if (IsNumber(variable)) {
    Fail(where, std::string(mnemonic) + " needs a variable, found the number " + std::string(variable));
  }
  if (BeginsAsNumber(variable)) {
    Fail(where, std::string(mnemonic) + " needs a variable, found " + Quoted(variable) +
                    ", which begins as a number and so cannot name one");
  }
  // key_ is a buffer reused across calls to avoid a new allocation per operand.
  key_.clear();
  AppendCaseKey(variable, key_);
  bool added = false;
  // A key already seen returns its existing slot and added stays false. The first spelling is the
  // only one stored, so later spellings with the same case key share its slot and name.
  const uint32_t slot = out_.variableOfKey_.Add(key_, out_.variableNames_, added);
  if (added) out_.variableNames_.Add(variable);
  return slot;
}

void ListingBuilder::AddBitsTableRow(std::string_view name, std::string_view address,
                                     const ListingPlace& where) {
  if (address.empty()) Fail(where, "the row gives no address");
  // Each row gets its own index even when its name repeats, so the row-to-slot cache still covers
  // every row.
  const uint32_t row = tableRows_++;
  const uint32_t slot = RowSlot(row, address);
  // Marking the slot as declared lets Finish accept the instructions that use it.
  inBitsTable_[slot] = true;
  // The first row of a name is the one its instructions use.
  key_.clear();
  AppendCaseKey(name, key_);
  bool added = false;
  out_.rowOfKey_.Add(key_, out_.rowNames_, added);
  // Only a name's first row enters rowNames_ and rowSlots_, keeping the two in step with
  // rowOfKey_'s row numbers.
  if (added) {
    out_.rowNames_.Add(name);
    out_.rowSlots_.push_back(slot);
  }
}

Listing ListingBuilder::Finish() {
  // Numbered gotos are resolved first. A target at or before the goto turns it into kGotoBack: a
  // goto at index 7 that targets 3, or 7 itself, goes back.
  for (size_t i = 0; i < numberedUses_.size(); ++i) {
    const NumberedUse& use = numberedUses_[i];
    if (use.number >= codeOfNumber_.size() || codeOfNumber_[use.number] == kNoRow) {
      // Only the goto's line is known here, taken from lines_, so the error has no text or column.
      Fail({out_.LineOf(use.index), {}, 0}, "unknown label " + Quoted(numberedTexts_[i]));
    }
    Op& op = out_.code_[use.index];
    op.operand = codeOfNumber_[use.number];
    if (op.operand <= use.index) op.code = Op::kGotoBack;
  }
  for (const Fixup& fixup : labelUses_) {
    const uint32_t* target = labels_.Find(fixup.label);
    if (target == nullptr) Fail(fixup.where, "unknown label " + Quoted(fixup.label));
    Op& op = out_.code_[fixup.index];
    op.operand = *target;
    if (*target <= fixup.index) op.code = Op::kGotoBack;
  }
  // A slot that an instruction uses but no bits table row declares fails here, reported at its
  // first use. Slots never used by an instruction pass.
  for (uint32_t slot = 0; slot < firstUseLine_.size(); ++slot) {
    if (!inBitsTable_[slot] && firstUseLine_[slot] != 0) {
      const ListingPlace where = transientTexts_ ? ListingPlace{firstUseLine_[slot] - 1, {}, 0}
                                                 : firstUsePlace_[slot];
      Fail(where, "address " + Quoted(out_.addresses_[slot]) + " is not in the bits table");
    }
  }
  out_.code_.push_back({Op::kEnd});
  out_.code_.push_back({Op::kEnd});
  // out_ is moved out, so this builder has no listing left after Finish.
  return std::move(out_);
}
