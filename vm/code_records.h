// The listing's code as records, handed over while the emitter writes its text: for a reader
// in the same run that would otherwise parse that text back (the machine's ListingBuilder).
#pragma once
#include <cstdint>
#include <string_view>

#include "vm/instruction_set.h"

// Every call names the listing line (from 1) its text stands on.
class CodeRecords {
 public:
  virtual ~CodeRecords() = default;
  // A label: it names the next instruction.
  virtual void Label(std::string_view label, int64_t line) = 0;
  // An instruction with its operand as the listing spells it (empty: none), or a number.
  virtual void Code(::Instruction id, std::string_view operand, int64_t line) = 0;
  virtual void Code(::Instruction id, int32_t number, int64_t line) = 0;
  // An instruction on a bit of the bits table: `row` counts the table's rows from 0 (as
  // BitsTableRow will hand them over), and `address` is that row's address.
  virtual void BitCode(::Instruction id, uint32_t row, std::string_view address, int64_t line) = 0;
  // A line that is no instruction though it stands among them (an error the compiler wrote
  // into the code), beginning with `word`.
  virtual void Unreadable(std::string_view word, int64_t line) = 0;
  // A label the writer numbered, `label` its text: no other label has its number or its text,
  // and only GotoNumbered jumps to it.
  virtual void NumberedLabel(std::string_view label, uint32_t number, int64_t line) = 0;
  // vmGoto to the numbered label `number`, whose text is `label`.
  virtual void GotoNumbered(std::string_view label, uint32_t number, int64_t line) = 0;
  // The bits table that follows the code holds `rows` rows: said once, before them.
  virtual void BitsTableSize(size_t rows) = 0;
  // A row "; NAME = ADDRESS" of the bits table, which follows the code.
  virtual void BitsTableRow(std::string_view name, std::string_view address, int64_t line) = 0;
};
