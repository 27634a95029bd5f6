// Builds a decoded Listing from instruction records, labels and bits-table rows, without text:
// names to slots, labels to instruction indexes, and every check a listing must pass.
// The text decoder feeds it line by line; a compiler can feed it straight from its own code.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/listing.h"
#include "machine/number_table.h"
#include "machine/view_table.h"
#include "vm/code_records.h"
#include "vm/instruction_set.h"

// Where a record stands in the listing, for messages: its line, and the line's text with the
// byte offset of what a message points at when there is a text (empty otherwise). The text
// must stay valid until Finish().
struct ListingPlace {
  int64_t line = 0;  // 1-based
  std::string_view text;
  size_t byteOffset = 0;
};

// An instruction's operand as the listing spells it: nothing, a text (a bit's address, a
// variable's name, a label or a condition name, as the instruction's row says), or a number.
struct Operand {
  enum class Kind : uint8_t { kNone, kText, kNumber };
  Kind kind = Kind::kNone;
  std::string_view text;
  int32_t number = 0;

  static Operand None() { return {}; }
  static Operand Text(std::string_view text) { return {Kind::kText, text, 0}; }
  static Operand Number(int32_t value) { return {Kind::kNumber, {}, value}; }
};

// Throws ListingError for `where`: its line, its column counted in characters, its text.
[[noreturn]] void ThrowListingError(const ListingPlace& where, std::string reason);

// An operand as the listing's text spells it, by the instruction's row: a value that reads as
// a number is one. Throws ListingError at `where` for a number out of range.
Operand OperandFromText(const InstructionRow& row, std::string_view operand, const ListingPlace& where);

// No row of the bits table: the address alone names the bit.
inline constexpr uint32_t kNoRow = UINT32_MAX;

struct InstructionRecord {
  Instruction id;
  Operand operand;
  ListingPlace where;  // the byte offset points at the operand
  // A bit's row in the bits table, counted from 0 over every row the table will hold, when
  // the writer knows it: the operand is then that row's address, found without reading it.
  uint32_t row = kNoRow;
};

// Calls come in listing order: instructions and labels as they stand, then the bits table's
// rows. Each refusal throws ListingError at its record's place; texts are copied as needed.
class ListingBuilder {
 public:
  ListingBuilder();
  ~ListingBuilder();
  ListingBuilder(const ListingBuilder&) = delete;
  ListingBuilder& operator=(const ListingBuilder&) = delete;

  // Room for about `instructions` instructions, made once.
  void Reserve(size_t instructions);
  // Room for a bits table of `rows` rows, made once.
  void ReserveRows(size_t rows);
  // The places' texts live only as long as each call: places kept for later refusals (a
  // label's use, an address's first use) then keep their line without its text.
  void TextsAreTransient() {
    transientTexts_ = true;
    firstUsePlace_ = {};
  }
  // Names the next instruction added, or the end of the code when none follows.
  void AddLabel(std::string_view label, const ListingPlace& where);
  // A label found by its number, which no other label has, nor its text (CodeRecords'
  // NumberedLabel), and a vmGoto to one.
  void AddNumberedLabel(std::string_view label, uint32_t number, const ListingPlace& where);
  void AddNumberedGoto(std::string_view label, uint32_t number, const ListingPlace& where);
  void AddInstruction(const InstructionRecord& record);
  // The same for {id, Operand::Text(address), where, row}, quicker for a bit of a known row.
  void AddBitInstruction(Instruction id, uint32_t row, std::string_view address,
                         const ListingPlace& where);
  // A row "; NAME = ADDRESS" of the bits table; the first row of a name is the one that counts.
  // Rows are counted from 0 in the order they come, as InstructionRecord::row counts them.
  void AddBitsTableRow(std::string_view name, std::string_view address, const ListingPlace& where);
  // Resolves the labels, checks that every address an instruction names is in the bits table,
  // and hands over the listing. The builder is spent afterwards.
  Listing Finish();
  // The bit slot of the bits table's row `row` (counted from 0) given by its row number, if
  // an instruction or the table named it so; still known after Finish.
  std::optional<uint32_t> SlotOfRow(uint32_t row) const {
    if (row >= slotOfRow_.size() || slotOfRow_[row] == kNoRow) return std::nullopt;
    return slotOfRow_[row];
  }

 private:
  struct Fixup {
    std::string_view label;
    uint32_t index;
    ListingPlace where;
  };
  // A jump to a numbered label: its line is the instruction's, its text the one at the same
  // place of numberedTexts_ (kept for a refusal's message).
  struct NumberedUse {
    uint32_t number;
    uint32_t index;
  };
  class TextStore;

  [[noreturn]] static void Fail(const ListingPlace& where, std::string reason);
  Op Decode(const InstructionRecord& record);
  ListingPlace Kept(const ListingPlace& where) const;
  // The slot of `address`, made on first sight; OperandSlot also notes an instruction's use.
  uint32_t BitSlot(std::string_view address);
  uint32_t OperandSlot(uint32_t row, std::string_view address, const ListingPlace& where);
  // The slot of row `row` (kNoRow: of `address` alone), whose address `address` is.
  uint32_t RowSlot(uint32_t row, std::string_view address) {
    if (row < slotOfRow_.size() && slotOfRow_[row] != kNoRow) [[likely]] return slotOfRow_[row];
    return NewRowSlot(row, address);
  }
  uint32_t NewRowSlot(uint32_t row, std::string_view address);
  void Push(Op op, int64_t line);
  uint32_t VariableSlot(std::string_view mnemonic, const Operand& operand,
                        const ListingPlace& where);

  Listing out_;
  std::unique_ptr<TextStore> texts_;  // copies of the labels and addresses the tables key on
  ViewTable labels_;
  std::vector<Fixup> labelUses_;
  std::vector<uint32_t> codeOfNumber_;  // by numbered label: the instruction it names; kNoRow: none
  std::vector<NumberedUse> numberedUses_;
  TextList numberedTexts_;
  ViewTable slotOfAddress_;
  // Slots by "$Bits" bit number: those below a bound that grows with the slots in a plain
  // array (kNoRow: none yet), the others in a table.
  std::vector<uint32_t> denseStorageSlots_;
  NumberTable storageSlots_;
  std::vector<uint32_t> slotOfRow_;  // by bits-table row, once its slot is known; kNoRow before
  uint32_t tableRows_ = 0;           // rows of the bits table added so far
  std::string key_;                     // a variable's case key, built in place
  std::vector<bool> inBitsTable_;       // per bit slot
  // Per bit slot: the line of the first instruction naming it, plus one (0: none names it),
  // and, while texts last, that instruction's place.
  std::vector<uint32_t> firstUseLine_;
  std::vector<ListingPlace> firstUsePlace_;
  bool transientTexts_ = false;
};

// A listing built from the records the compiler hands over while it writes the text, which
// is then not read back: the same listing the text decodes to. A refusal is kept, every
// record after it ignored, and Finish throws it.
class ListingRecorder : public CodeRecords {
 public:
  ListingRecorder();
  void Label(std::string_view label, int64_t line) override;
  void Code(::Instruction id, std::string_view operand, int64_t line) override;
  void Code(::Instruction id, int32_t number, int64_t line) override;
  void BitCode(::Instruction id, uint32_t row, std::string_view address, int64_t line) override;
  void NumberedLabel(std::string_view label, uint32_t number, int64_t line) override;
  void GotoNumbered(std::string_view label, uint32_t number, int64_t line) override;
  void Unreadable(std::string_view word, int64_t line) override;
  void BitsTableSize(size_t rows) override;
  void BitsTableRow(std::string_view name, std::string_view address, int64_t line) override;
  // Room for about `instructions` instructions, made once (ListingBuilder::Reserve).
  void Reserve(size_t instructions) { builder_.Reserve(instructions); }
  // The listing; throws the first refusal's ListingError. Once only.
  Listing Finish();
  // The bit slot of the bits table's row `row`, counted from 0 (Symbol::rowNumber).
  std::optional<uint32_t> SlotOfRow(uint32_t row) const { return builder_.SlotOfRow(row); }

 private:
  template <typename Add>
  void Take(Add add);

  ListingBuilder builder_;
  std::optional<ListingError> refused_;
};
