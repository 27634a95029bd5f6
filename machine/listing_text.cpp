// Reading a listing's text: each line into labels, an instruction record or a bits-table row,
// handed to the ListingBuilder, which does everything after.
#include <string>

#include "machine/listing.h"
#include "machine/listing_builder.h"
#include "machine/text_lines.h"
#include "text/number.h"
#include "text/quoted.h"
#include "vm/instruction_set.h"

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

// Digits with an optional sign and white space around, as the number rule reads them but of
// any size: a number that ParseNumber refuses is then out of range.
bool IsWholeNumber(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\n\v\f\r");
  const size_t last = text.find_last_not_of(" \t\n\v\f\r");
  if (first == std::string_view::npos) return false;
  std::string_view digits = text.substr(first, last - first + 1);
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

const InstructionRow* RowNamed(std::string_view mnemonic) {
  for (const InstructionRow& row : kInstructions) {
    if (row.mnemonic == mnemonic) return &row;
  }
  return nullptr;
}

}  // namespace

Operand OperandFromText(const InstructionRow& row, std::string_view operand, const ListingPlace& where) {
  if (operand.empty()) return Operand::None();
  if (row.operand != OperandShape::kValue) return Operand::Text(operand);
  if (const std::optional<int32_t> number = ParseNumber(operand)) return Operand::Number(*number);
  if (IsWholeNumber(operand)) {
    ThrowListingError(where, "the number " + std::string(operand) +
                                 " is outside the 32-bit range (-2147483648 to 2147483647)");
  }
  return Operand::Text(operand);
}

namespace {

class ListingTextReader {
 public:
  explicit ListingTextReader(size_t textSize) {
    // About one instruction per 24 bytes of a compiled listing: room made once, not by doubling.
    builder_.Reserve(textSize / 24);
  }

  void Line(std::string_view text, int64_t number) {
    line_ = text;
    number_ = number;
    if (inTable_) return TableLine(text);
    size_t at = 0;
    while (const size_t length = LabelLength(text.substr(at))) {
      builder_.AddLabel(text.substr(at, length), Here(at));
      at += length + kLabelEnd.size();
    }
    const std::string_view rest = text.substr(at);
    // A plain loop: a comment line's margin is dozens of blanks, each a call of a set search.
    size_t first = 0;
    while (first < rest.size() && IsBlank(rest[first])) ++first;
    if (first == rest.size()) return;
    if (rest == kBitsTableHeader) {
      if (at > 0) Fail(0, "a label stands before the bits table");
      inTable_ = true;
    } else if (rest[first] != ';') {
      InstructionLine(rest, at);
    }
  }

  Listing Finish(int64_t lastLine) {
    number_ = lastLine;
    line_ = {};
    if (!inTable_) Fail(0, "the listing has no bits table (" + Quoted(kBitsTableHeader) + ")");
    return builder_.Finish();
  }

 private:
  ListingPlace Here(size_t byteOffset) const { return {number_, line_, byteOffset}; }

  [[noreturn]] void Fail(size_t byteOffset, std::string reason) const {
    ThrowListingError(Here(byteOffset), std::move(reason));
  }

  // "mnemonic operand ; comment", starting at byte `at` of the line.
  void InstructionLine(std::string_view text, size_t at) {
    const size_t end = text.find(kOperandEnd);
    std::string_view body = text.substr(0, end);
    while (!body.empty() && IsBlank(body.back())) body.remove_suffix(1);
    const size_t blank = body.find(' ');
    const std::string_view mnemonic = body.substr(0, blank);
    const std::string_view operand =
        blank == std::string_view::npos ? std::string_view() : body.substr(blank + 1);
    const size_t operandAt = at + (blank == std::string_view::npos ? body.size() : blank + 1);
    const InstructionRow* row = RowNamed(mnemonic);
    if (row == nullptr) Fail(at, "unknown instruction " + Quoted(mnemonic));
    builder_.AddInstruction({row->id, OperandOf(*row, operand, operandAt), Here(operandAt)});
  }

  Operand OperandOf(const InstructionRow& row, std::string_view operand, size_t at) {
    return OperandFromText(row, operand, Here(at));
  }

  void TableLine(std::string_view text) {
    if (text.find_first_not_of(" \t") == std::string_view::npos) return;
    const size_t separator = text.find(kRowSeparator, kRowStart.size());
    if (!text.starts_with(kRowStart) || separator == std::string_view::npos) {
      Fail(0, "a bits-table row \"; NAME = ADDRESS\" was expected");
    }
    const std::string_view name = text.substr(kRowStart.size(), separator - kRowStart.size());
    const std::string_view address = text.substr(separator + kRowSeparator.size());
    builder_.AddBitsTableRow(name, address, Here(text.size()));
  }

  ListingBuilder builder_;
  std::string_view line_;
  int64_t number_ = 0;
  bool inTable_ = false;
};

}  // namespace

Listing Listing::Decode(std::string_view text) {
  ListingTextReader reader(text.size());
  const int64_t lines =
      ForEachLine(text, [&](std::string_view line, int64_t number) { reader.Line(line, number); });
  return reader.Finish(lines);
}
