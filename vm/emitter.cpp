// The emitter: instruction lines "mnemonic operand ; comment", labels that stay open for the
// next line, comment lines and diagnostics.
#include <algorithm>
#include <cstdint>

#include "io/line_writer.h"
#include "vm/instruction_set.h"
#include "vm/vm_compiler.h"

namespace {
using listing_syntax::kCommentMargin;
using I = Instruction;
using S = OperandShape;
}

void VM_COMPILER::EndInstruction(std::string_view comment) {
  out_.Put(listing_syntax::kOperandEnd).Put(comment).EndLine();
}

void VM_COMPILER::EmitBitOp(std::string_view mnemonic, const Symbol& bit,
                            std::string_view comment) {
  out_.Put(mnemonic).Put(' ');
  // Storage bits, nearly every operand, are spelled from the symbol alone: no row is read.
  if (bit.storageBit >= 0) {
    StorageName name;
    out_.Put(name.Of(bit.storageBit));
  } else {
    out_.Put(BitAssemblyName(bit));
  }
  EndInstruction(comment);
}

void VM_COMPILER::EmitTextOp(std::string_view mnemonic, std::string_view operand,
                             std::string_view comment) {
  out_.Put(mnemonic).Put(' ').Put(operand);
  EndInstruction(comment);
}

void VM_COMPILER::EmitIntOp(std::string_view mnemonic, int32_t operand, std::string_view comment) {
  out_.Put(mnemonic).Put(' ').PutInt(operand);
  EndInstruction(comment);
}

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
void VM_COMPILER::vmInc(std::string_view v, std::string_view c) {
  EmitTextOp(MnemonicOf<I::kInc, S::kVariable>(), v, c);
}
void VM_COMPILER::vmIncTmr(std::string_view v, std::string_view c) {
  EmitTextOp(MnemonicOf<I::kIncTmr, S::kVariable>(), v, c);
}

void VM_COMPILER::vmLabel(std::string_view label) {
  out_.Put(label).Put(listing_syntax::kLabelEnd);
}

void VM_COMPILER::vmInitVar(std::string_view, int32_t, std::string_view) {
  Comment("This code will be called once PLC run");
}

void VM_COMPILER::Comment(std::string_view msg) { Comment({msg}); }

void VM_COMPILER::Comment(std::initializer_list<std::string_view> parts) {
  out_.Put(kCommentMargin);
  for (std::string_view part : parts) out_.Put(part);
  out_.EndLine();
}

void VM_COMPILER::Oops(std::string_view msg) { out_.Put("Oops : ").Put(msg).EndLine(); }

void VM_COMPILER::CompileError(std::string_view msg) { out_.Put("*ERROR* ").Put(msg).EndLine(); }

void VM_COMPILER::Report(Diagnostic::Severity severity, int32_t line, int32_t column,
                         std::string reason) {
  Diagnostic& found = diagnostics_.emplace_back();
  found.severity = severity;
  found.line = line;
  found.column = column;
  found.reason = std::move(reason);
}

void VM_COMPILER::Indent(int32_t count) {
  const int64_t sum = static_cast<int64_t>(indentCount) + count;
  indentCount = sum < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}
