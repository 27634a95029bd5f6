// A listing built from the compiler's records as it writes its text: each record goes to the
// ListingBuilder as the text decoder would hand it over, without the text.
#include "machine/listing_builder.h"
#include "text/quoted.h"

ListingRecorder::ListingRecorder() { builder_.TextsAreTransient(); }

template <typename Add>
void ListingRecorder::Take(Add add) {
  if (refused_) return;
  try {
    add();
  } catch (const ListingError& error) {
    refused_ = error;
  }
}

void ListingRecorder::Label(std::string_view label, int64_t line) {
  Take([&] { builder_.AddLabel(label, {line, {}, 0}); });
}

void ListingRecorder::Code(::Instruction id, std::string_view operand, int64_t line) {
  Take([&] {
    const ListingPlace where{line, {}, 0};
    // Only a value may read as a number; any other operand is its text.
    const InstructionRow& row = RowOf(id);
    builder_.AddInstruction({id, row.operand == OperandShape::kValue ? OperandFromText(row, operand, where)
                                 : operand.empty() ? Operand::None() : Operand::Text(operand),
                             where});
  });
}

void ListingRecorder::Code(::Instruction id, int32_t number, int64_t line) {
  Take([&] { builder_.AddInstruction({id, Operand::Number(number), {line, {}, 0}}); });
}

void ListingRecorder::BitCode(::Instruction id, uint32_t row, std::string_view address, int64_t line) {
  Take([&] { builder_.AddBitInstruction(id, row, address, {line, {}, 0}); });
}

void ListingRecorder::NumberedLabel(std::string_view label, uint32_t number, int64_t line) {
  Take([&] { builder_.AddNumberedLabel(label, number, {line, {}, 0}); });
}

void ListingRecorder::GotoNumbered(std::string_view label, uint32_t number, int64_t line) {
  Take([&] { builder_.AddNumberedGoto(label, number, {line, {}, 0}); });
}

void ListingRecorder::Unreadable(std::string_view word, int64_t line) {
  Take([&] { ThrowListingError({line, {}, 0}, "unknown instruction " + Quoted(word)); });
}

void ListingRecorder::BitsTableSize(size_t rows) {
  Take([&] { builder_.ReserveRows(rows); });
}

void ListingRecorder::BitsTableRow(std::string_view name, std::string_view address, int64_t line) {
  Take([&] { builder_.AddBitsTableRow(name, address, {line, {}, 0}); });
}

Listing ListingRecorder::Finish() {
  if (refused_) throw *refused_;
  return builder_.Finish();
}
