// A listing decoded once for the machine: instructions as a compact array whose operands are
// slots and instruction indexes, the bits table's names resolved to bit slots, variables to
// variable slots. Running it needs no name and no text.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/diagnostic.h"
#include "machine/name_index.h"
#include "machine/text_list.h"

// The first line of a listing that the machine cannot run: the reason, its line and column.
class ListingError : public std::runtime_error {
 public:
  explicit ListingError(Diagnostic where)
      : std::runtime_error(where.reason), where(std::move(where)) {}
  Diagnostic where;
};

// One decoded instruction: what to do and one operand (a bit slot, a variable slot, an
// instruction index or a number, as the code says).
struct Op {
  enum Code : uint8_t {
    kSetBit, kClearBit, kGetBit, kPutBit, kSkipIfBitSet, kSkipIfBitClear,
    kGoto, kGotoBack, kClear, kLoadA, kLoadANumber, kLoadB, kLoadBNumber, kLoadR,
    kLoadRNumber, kStoreR, kSub, kSkipIfLessOrEqual, kSkipIfGreaterOrEqual, kSkipIfGreater,
    kSkipIfEqual, kSkipIfLess, kSkipIfNotEqual, kInc, kAddR, kSubR, kMulR, kDivR, kModR,
    kEnd,
  };
  Code code;
  uint32_t operand = 0;
  int32_t Number() const { return static_cast<int32_t>(operand); }
  friend bool operator==(const Op&, const Op&) = default;
};

// Something a caller can read after a scan: a bit or a variable, by slot.
struct Watched {
  enum class Kind : uint8_t { kBit, kVariable };
  Kind kind = Kind::kBit;
  uint32_t slot = 0;
  std::string name;  // as the listing spells it
};

class Listing {
 public:
  // Decodes a listing as the compiler writes it (LF or CR LF line ends): instructions,
  // comment lines, labels, an empty line and the bits table. Throws ListingError.
  // (A listing without text comes from a ListingBuilder.)
  static Listing Decode(std::string_view text);

  // The code, ending in two kEnd instructions (so a skip at the last instruction ends too).
  std::span<const Op> Code() const { return code_; }
  // Instructions of the listing itself, without the closing kEnd pair.
  size_t InstructionCount() const { return code_.size() - 2; }
  size_t BitSlots() const { return addresses_.size(); }
  size_t VariableSlots() const { return variableNames_.size(); }
  std::string_view Address(uint32_t bitSlot) const { return addresses_[bitSlot]; }
  std::string_view VariableName(uint32_t slot) const { return variableNames_[slot]; }

  // A name of the bits table (compared as bit names are), else a variable of the code.
  std::optional<Watched> Find(std::string_view name) const;
  std::optional<Watched> FindBit(std::string_view name) const;
  std::optional<Watched> FindVariable(std::string_view name) const;
  // The bits table's I/O entries (rows at a port's address), then every other bit with a name
  // of its own that the code writes, in table order.
  std::vector<Watched> DefaultWatches() const;
  // The index of the first instruction on or after listing line `line` (1-based): where a
  // comment line's element starts. InstructionCount() when no instruction follows.
  uint32_t InstructionAtLine(int64_t line) const;
  // The listing line of instruction `index`.
  int64_t LineOf(uint32_t index) const { return lines_[index]; }
  // Whether some instruction of the code writes bit slot `bitSlot`.
  bool Writes(uint32_t bitSlot) const { return written_[bitSlot]; }
  // The names a user may give: the bits table's names that are not the machine's own ("$..."),
  // then the variables, as the listing spells them.
  std::vector<std::string_view> UserNames() const;
  // The bits table's rows in order: each name with its bit slot.
  std::vector<std::pair<std::string_view, uint32_t>> BitsTableRows() const;

  // Two decodings of one listing are equal, whether from text or from records.
  friend bool operator==(const Listing&, const Listing&) = default;

 private:
  friend class ListingBuilder;
  Watched RowWatch(uint32_t row) const {
    return {Watched::Kind::kBit, rowSlots_[row], std::string(rowNames_[row])};
  }

  std::vector<Op> code_;
  std::vector<uint32_t> lines_;  // per instruction (a listing has fewer than 2^31 lines)
  TextList addresses_;  // per bit slot
  // The variables by slot, as first spelled, and the slot of each case key.
  TextList variableNames_;
  NameIndex variableOfKey_;
  // The bits table in order, each name's first row only: its name, its slot, and the row of
  // each case key.
  TextList rowNames_;
  std::vector<uint32_t> rowSlots_;
  NameIndex rowOfKey_;
  std::vector<bool> written_;  // per bit slot: some instruction writes it
};

// The case key names are compared by, for bits and variables alike.
std::string NameKey(std::string_view name);
