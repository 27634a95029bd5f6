// The emitter: instruction lines "mnemonic operand ; comment", labels that stay open for the
// next line, comment lines and diagnostics.
#include <algorithm>
#include <cstdint>

#include "io/diagnostic_rules.h"
#include "io/line_writer.h"
#include "vm/instruction_set.h"
#include "vm/vm_compiler.h"

namespace {
using listing_syntax::kCommentMargin;
using listing_syntax::kLabelEnd;
using listing_syntax::kOperandEnd;
using I = Instruction;
using S = OperandShape;

// The row of an emitter's mnemonic, which is the row's own text: found by its address first.
// Inlined where the mnemonic is a constant, the search folds away.
[[gnu::always_inline]] inline Instruction IdOf(std::string_view mnemonic) {
  // A mnemonic that is a row's own view matches by address alone; the second loop compares text
  // for any other view.
  for (const InstructionRow& row : kInstructions) {
    if (row.mnemonic.data() == mnemonic.data()) return row.id;
  }
  for (const InstructionRow& row : kInstructions) {
    if (row.mnemonic == mnemonic) return row.id;
  }
  return Instruction::kSetBit;  // unreachable: every emitter function prints a row's mnemonic
}

}  // namespace

[[gnu::always_inline]] inline void VM_COMPILER::Record(std::string_view mnemonic, const char* from,
                                                      const char* to) {
  // With records_ null nothing is recorded.
  if (records_ != nullptr) {
    records_->Code(IdOf(mnemonic), std::string_view(from, static_cast<size_t>(to - from)), line_);
  }
}

[[gnu::always_inline]] inline void VM_COMPILER::RecordBit(std::string_view mnemonic, const Symbol& bit,
                                                         std::string_view address) {
  // rowNumber is the symbol's first row, as AppendBitRow set it.
  if (records_ != nullptr) records_->BitCode(IdOf(mnemonic), bit.rowNumber, address, line_);
}

[[gnu::always_inline]] inline void VM_COMPILER::Record(std::string_view mnemonic, int32_t number) {
  if (records_ != nullptr) records_->Code(IdOf(mnemonic), number, line_);
}

void VM_COMPILER::RecordUnreadable(std::string_view word) {
  if (records_ != nullptr) records_->Unreadable(word, line_);
}

// Every line is formatted in place: room for all of it first, then the parts one after another.
// These few functions are forced inline into each instruction's function, where the mnemonic's
// length is a constant and its copy a fixed move (3% fewer instructions on the whole run).
[[gnu::always_inline]] inline TextCursor VM_COMPILER::StartInstruction(std::string_view mnemonic, size_t operandRoom,
                                         std::string_view comment) {
  // The room covers the mnemonic, its space, the operand, kOperandEnd, the comment and the line
  // end, so the whole line is asked for before any part is written. The caller Puts the operand
  // and then calls EndInstruction.
  const size_t room = mnemonic.size() + 1 + operandRoom + kOperandEnd.size() + comment.size() +
                      TextCursor::kLineEndRoom;
  return out_.Room(room).Put(mnemonic).Put(' ');
}

[[gnu::always_inline]] inline void VM_COMPILER::EndInstruction(TextCursor& line, std::string_view comment) {
  // kOperandEnd is written even when there is no comment.
  line.Put(kOperandEnd);
  // Most instructions have no comment.
  if (!comment.empty()) line.Put(comment);
  // line_ advances only once the line is complete, so any record made while writing it names this
  // line.
  out_.Advance(line.EndLine());
  ++line_;
}

// With textless_ set and a row present, only the record is made, and line_ still advances so
// record lines match the text the listing would have. A bit with no row goes to EmitTextOp in
// either mode. It is then recorded as Code with the error as its operand, not as BitCode, since it
// has no row number.
[[gnu::always_inline]] inline void VM_COMPILER::EmitBitOp(std::string_view mnemonic, const Symbol& bit,
                            std::string_view comment) {
  if (textless_ && bit.HasRow()) {
    // The row holds the address as the listing spells it.
    RecordBit(mnemonic, bit, bit.row->AssemblyName());
    ++line_;
    return;
  }
  // Storage bits, nearly every operand, are spelled from the symbol alone: no row is read.
  if (bit.storageBit < 0) {
    // A bit without a row is written as an error, which only its text can show.
    if (!bit.HasRow()) return EmitTextOp(mnemonic, BitAssemblyName(bit), comment);
    // A negative storage bit with a row was added by AddBitInfo, and its address is the row's
    // stored text.
    const std::string_view address = bit.row->AssemblyName();
    TextCursor line = StartInstruction(mnemonic, address.size(), comment);
    line.Put(address);
    RecordBit(mnemonic, bit, address);
    return EndInstruction(line, comment);
  }
  // The address is spelled by StorageName::Put, just as AppendAllocatedBit spelled the row's
  // assembly name.
  TextCursor line = StartInstruction(mnemonic, StorageName::kRoom, comment);
  // The record's operand is a view of the text just written into the line.
  const char* const operand = line.at();
  StorageName::Put(line, bit.storageBit);
  RecordBit(mnemonic, bit, std::string_view(operand, static_cast<size_t>(line.at() - operand)));
  EndInstruction(line, comment);
}

[[gnu::always_inline]] inline void VM_COMPILER::EmitTextOp(std::string_view mnemonic, std::string_view operand,
                             std::string_view comment) {
  if (textless_) {
    // The operand is recorded as given, and the line is still counted.
    Record(mnemonic, operand.data(), operand.data() + operand.size());
    ++line_;
    return;
  }
  TextCursor line = StartInstruction(mnemonic, operand.size(), comment);
  line.Put(operand);
  Record(mnemonic, operand.data(), operand.data() + operand.size());
  EndInstruction(line, comment);
}

void VM_COMPILER::EmitIntOp(std::string_view mnemonic, int32_t operand, std::string_view comment) {
  if (textless_) {
    Record(mnemonic, operand);
    ++line_;
    return;
  }
  // Room for the widest number is reserved; the record carries the number itself, not its text.
  TextCursor line = StartInstruction(mnemonic, TextCursor::kNumberRoom, comment);
  line.PutInt(operand);
  Record(mnemonic, operand);
  EndInstruction(line, comment);
}

// All six bit operations share EmitBitOp and differ only in their instruction.
void VM_COMPILER::vmSetBit(const Symbol& b, std::string_view c) {
  EmitBitOp(MnemonicOf<I::kSetBit, S::kBit>(), b, c);
}
void VM_COMPILER::vmClearBit(const Symbol& b, std::string_view c) {
  EmitBitOp(MnemonicOf<I::kClearBit, S::kBit>(), b, c);
}
void VM_COMPILER::vmGetBit(const Symbol& b, std::string_view c) {
  EmitBitOp(MnemonicOf<I::kGetBit, S::kBit>(), b, c);
}
void VM_COMPILER::vmPutBit(const Symbol& b, std::string_view c) {
  EmitBitOp(MnemonicOf<I::kPutBit, S::kBit>(), b, c);
}
void VM_COMPILER::vmSkipIfBitSet(const Symbol& b, std::string_view c) {
  EmitBitOp(MnemonicOf<I::kSkipIfBitSet, S::kBit>(), b, c);
}
void VM_COMPILER::vmSkipIfBitClear(const Symbol& b, std::string_view c) {
  EmitBitOp(MnemonicOf<I::kSkipIfBitClear, S::kBit>(), b, c);
}

void VM_COMPILER::vmSetBit(std::string_view b, std::string_view c) {
  // The string forms intern the name first, so a name with no row still reaches EmitBitOp, which
  // writes it as an unknown-bit error.
  vmSetBit(names_.Intern(b), c);
}
void VM_COMPILER::vmClearBit(std::string_view b, std::string_view c) {
  vmClearBit(names_.Intern(b), c);
}
void VM_COMPILER::vmGetBit(std::string_view b, std::string_view c) {
  vmGetBit(names_.Intern(b), c);
}
void VM_COMPILER::vmPutBit(std::string_view b, std::string_view c) {
  vmPutBit(names_.Intern(b), c);
}
void VM_COMPILER::vmSkipIfBitSet(std::string_view b, std::string_view c) {
  vmSkipIfBitSet(names_.Intern(b), c);
}
void VM_COMPILER::vmSkipIfBitClear(std::string_view b, std::string_view c) {
  vmSkipIfBitClear(names_.Intern(b), c);
}

void VM_COMPILER::vmClear(std::string_view v, std::string_view c) {
  // Text operands go out verbatim: no name is interned or checked here.
  EmitTextOp(MnemonicOf<I::kClear, S::kVariable>(), v, c);
}
void VM_COMPILER::vmLoadA(std::string_view v, std::string_view c) {
  EmitTextOp(MnemonicOf<I::kLoadA, S::kValue>(), v, c);
}
void VM_COMPILER::vmLoadA(int32_t v, std::string_view c) {
  EmitIntOp(MnemonicOf<I::kLoadA, S::kValue>(), v, c);
}
void VM_COMPILER::vmLoadB(std::string_view v, std::string_view c) {
  EmitTextOp(MnemonicOf<I::kLoadB, S::kValue>(), v, c);
}
void VM_COMPILER::vmLoadB(int32_t v, std::string_view c) {
  EmitIntOp(MnemonicOf<I::kLoadB, S::kValue>(), v, c);
}
void VM_COMPILER::vmLoadR(std::string_view v, std::string_view c) {
  EmitTextOp(MnemonicOf<I::kLoadR, S::kValue>(), v, c);
}
void VM_COMPILER::vmLoadR(int32_t v, std::string_view c) {
  EmitIntOp(MnemonicOf<I::kLoadR, S::kValue>(), v, c);
}
void VM_COMPILER::vmStoreR(std::string_view v, std::string_view c) {
  EmitTextOp(MnemonicOf<I::kStoreR, S::kVariable>(), v, c);
}
void VM_COMPILER::vmSub(std::string_view v, std::string_view c) {
  EmitTextOp(MnemonicOf<I::kSub, S::kNone>(), v, c);
}
void VM_COMPILER::vmSkipIfFlagSet(std::string_view f, std::string_view c) {
  EmitTextOp(MnemonicOf<I::kSkipIfFlagSet, S::kCondition>(), f, c);
}
void VM_COMPILER::vmGoto(std::string_view l, std::string_view c) {
  EmitTextOp(MnemonicOf<I::kGoto, S::kLabel>(), l, c);
}
void VM_COMPILER::vmGoto(Label l, std::string_view c) {
  // The operand is the prefix followed by the number in hex, written in place; the record gets
  // both that text and the number.
  const std::string_view mnemonic = MnemonicOf<I::kGoto, S::kLabel>();
  TextCursor line = StartInstruction(mnemonic, l.prefix.size() + TextCursor::kNumberRoom, c);
  const char* const operand = line.at();
  line.Put(l.prefix).PutHex(l.number);
  if (records_ != nullptr) {
    records_->GotoNumbered(std::string_view(operand, static_cast<size_t>(line.at() - operand)), l.number, line_);
  }
  EndInstruction(line, c);
}
void VM_COMPILER::vmInc(std::string_view v, std::string_view c) {
  EmitTextOp(MnemonicOf<I::kInc, S::kVariable>(), v, c);
}
void VM_COMPILER::vmIncTmr(std::string_view v, std::string_view c) {
  EmitTextOp(MnemonicOf<I::kIncTmr, S::kVariable>(), v, c);
}

void VM_COMPILER::vmAddR(std::string_view c) {
  // With no operand, the line is the mnemonic, a space and kOperandEnd.
  EmitTextOp(MnemonicOf<I::kAddR, S::kNone>(), {}, c);
}
void VM_COMPILER::vmSubR(std::string_view c) {
  EmitTextOp(MnemonicOf<I::kSubR, S::kNone>(), {}, c);
}
void VM_COMPILER::vmMulR(std::string_view c) {
  EmitTextOp(MnemonicOf<I::kMulR, S::kNone>(), {}, c);
}
void VM_COMPILER::vmDivR(std::string_view c) {
  EmitTextOp(MnemonicOf<I::kDivR, S::kNone>(), {}, c);
}
void VM_COMPILER::vmModR(std::string_view c) {
  EmitTextOp(MnemonicOf<I::kModR, S::kNone>(), {}, c);
}

void VM_COMPILER::vmLabel(std::string_view label) {
  // No line end is written and line_ does not advance, so the label shares the next instruction's
  // line, which is the line the record names.
  if (records_ != nullptr) records_->Label(label, line_);
  out_.Put(label).Put(kLabelEnd);
}
void VM_COMPILER::vmLabel(Label label) {
  // Room is reserved for the prefix, the widest number and kLabelEnd; as in the text form, the
  // line is left open for the next instruction.
  TextCursor line = out_.Room(label.prefix.size() + TextCursor::kNumberRoom + kLabelEnd.size());
  const char* const text = line.at();
  line.Put(label.prefix).PutHex(label.number);
  if (records_ != nullptr) {
    records_->NumberedLabel(std::string_view(text, static_cast<size_t>(line.at() - text)), label.number, line_);
  }
  out_.Advance(line.Put(kLabelEnd));
}

void VM_COMPILER::vmInitVar(std::string_view, int32_t, std::string_view) {
  Comment("This code will be called once PLC run");
}

void VM_COMPILER::Comment(std::string_view msg) { Comment({msg}); }

void VM_COMPILER::Comment(std::initializer_list<std::string_view> parts) {
  // Even without text, a comment still counts as a line, which keeps record lines in step.
  if (textless_) {
    ++line_;
    return;
  }
  // Parts are joined with nothing between them after kCommentMargin, all on one line.
  size_t room = kCommentMargin.size() + TextCursor::kLineEndRoom;
  for (std::string_view part : parts) room += part.size();
  TextCursor line = out_.Room(room).Put(kCommentMargin);
  for (std::string_view part : parts) line.Put(part);
  out_.Advance(line.EndLine());
  ++line_;
}

void VM_COMPILER::Oops(std::string_view msg) {
  // The line is recorded first, while line_ still names it, with the word the line begins with.
  RecordUnreadable("Oops");
  out_.Put("Oops : ").Put(msg).EndLine();
  ++line_;
}

void VM_COMPILER::CompileError(std::string_view msg) {
  RecordUnreadable("*ERROR*");
  out_.Put("*ERROR* ").Put(msg).EndLine();
  ++line_;
}

void VM_COMPILER::Report(Diagnostic::Severity severity, int32_t line, int32_t column,
                         std::string reason) {
  // Findings are only collected here, in call order.
  Diagnostic& found = diagnostics_.emplace_back();
  found.severity = severity;
  found.rule = rule::kOperand;  // every finding of the compile is about an element's operand
  found.line = line;
  found.column = column;
  found.reason = std::move(reason);
}

void VM_COMPILER::Indent(int32_t count) {
  // The sum is taken in 64 bits so it cannot overflow int32, then clamped to 0..INT32_MAX.
  // Example: 2 plus -5 gives 0.
  const int64_t sum = static_cast<int64_t>(indentCount) + count;
  indentCount = sum < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}
