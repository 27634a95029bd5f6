// The VM code generator: bits table, labels and one-shot names, the operation table, and the
// emitter that prints the VM listing. The only place that knows the listing's line formats.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/diagnostic.h"
#include "io/line_writer.h"
#include "text/arena.h"
#include "vm/code_records.h"
#include "vm/symbols.h"
#include "vm/vm_bit_info.h"
#include "vm/vm_op.h"

// A label the compiler made: a prefix, one of the compiler's literals, and a number the listing
// prints in hexadecimal after it. Two words, no text of its own.
struct Label {
  std::string_view prefix;
  uint32_t number = 0;
  // The label as the listing spells it.
  std::string Text() const;
};

// A prefix of one-shot bit names, resolved once: the bits made from it are "$<spelling>_N".
struct OneShotPrefix {
  Symbol& symbol;
  std::string_view spelling;
};

// The bits table's rows in order, in blocks from the compiler's arena: a row never moves, and
// the table after a Reset reuses the blocks.
class BitRows {
 public:
  static constexpr size_t kBlockRows = 1024;

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = VM_BIT_INFO;
    using difference_type = std::ptrdiff_t;
    using pointer = const VM_BIT_INFO*;
    using reference = const VM_BIT_INFO&;

    Iterator() = default;
    Iterator(const BitRows* rows, size_t at) : rows_(rows), at_(at) {}
    const VM_BIT_INFO& operator*() const { return (*rows_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const BitRows* rows_ = nullptr;
    size_t at_ = 0;
  };

  size_t size() const { return count_; }
  VM_BIT_INFO& operator[](size_t at) const { return blocks_[at / kBlockRows][at % kBlockRows]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, count_}; }
  VM_BIT_INFO& Append(Arena& arena, std::string_view bitName, std::string_view assemblyName);
  void clear() { count_ = 0; }

 private:
  std::vector<VM_BIT_INFO*> blocks_;
  size_t count_ = 0;
};

class ELEM;

class VM_COMPILER {
 public:
  // `out` receives the listing; bit names are the symbols of `names`, the run's table.
  VM_COMPILER(LineWriter& out, SymbolTable& names);
  // With a symbol table of its own.
  explicit VM_COMPILER(LineWriter& out);

  // --- operation table ---
  void Mnemo0_1();
  void Mnemo2_0() {}
  int32_t LDversion() const { return 2; }
  bool RequestOP(int32_t op) const;
  void INCREMENT(std::string_view varName);
  void ASSIGN(std::string_view varName, int32_t value);
  void ASSIGN(std::string_view varName, std::string_view src);
  void IF_LES(std::string_view op1, int32_t op2);
  void IF_LES(std::string_view op1, std::string_view op2);

  // --- bits table, symbols and labels ---
  void Reset();
  SymbolTable& Names() { return names_; }
  // The system's own bits, interned once.
  Symbol& MasterRelay() { return mcr_; }
  Symbol& RungTop() { return rungTop_; }
  Symbol& Accumulator() { return accumulator_; }
  void AddBitInfo(Symbol& bit, std::string_view bitName, std::string_view assemblyName);
  void AddBitInfo(std::string_view bitName, std::string_view assemblyName);
  void AllocateBit(Symbol& bit, std::string_view bitName);
  void AllocateBit(std::string_view bitName);
  // The prefixes of the compiler's own one-shot bits.
  OneShotPrefix RisingEdges() { return {risingEdges_, kRisingEdges}; }
  OneShotPrefix FallingEdges() { return {fallingEdges_, kFallingEdges}; }
  OneShotPrefix Branches() { return {branches_, kBranches}; }
  // A fresh "$prefix_N" bit, allocated; N counts up per prefix.
  Symbol& NewOneShotBit(OneShotPrefix prefix);
  // The same with the prefix by name: the name is interned first.
  Symbol& NewOneShotBit(std::string_view prefix);
  std::string AllocateBitOneShot(std::string_view prefix);
  // The row's assembly name, or "*ERROR* unknow bit " and the name. The view stays valid
  // until the next call.
  std::string_view BitAssemblyName(const Symbol& bit);
  // The name as its bits-table row spells it; the bit must have a row.
  std::string_view BitName(const Symbol& bit) const;
  std::string_view BitAssemblyName(std::string_view bitName);
  void DumpBitsTable(LineWriter& sw) const;
  // Every row of the bits table, in the order the dump prints them.
  const BitRows& BitsTable() const { return bits; }
  std::string GenSymbOneShot();
  // A fresh label: `prefix`, a literal, and a number counting up over all labels.
  Label GenLabelOneShot(std::string_view prefix);
  std::string PopLabel();

  // --- emitter: one instruction line per call ---
  void vmSetBit(const Symbol& bit, std::string_view comment = {});
  void vmClearBit(const Symbol& bit, std::string_view comment = {});
  void vmGetBit(const Symbol& bit, std::string_view comment = {});
  void vmPutBit(const Symbol& bit, std::string_view comment = {});
  void vmSkipIfBitSet(const Symbol& bit, std::string_view comment = {});
  void vmSkipIfBitClear(const Symbol& bit, std::string_view comment = {});
  // The same by name: the name is interned first.
  void vmSetBit(std::string_view bitName, std::string_view comment = {});
  void vmClearBit(std::string_view bitName, std::string_view comment = {});
  void vmGetBit(std::string_view bitName, std::string_view comment = {});
  void vmPutBit(std::string_view bitName, std::string_view comment = {});
  void vmSkipIfBitSet(std::string_view bitName, std::string_view comment = {});
  void vmSkipIfBitClear(std::string_view bitName, std::string_view comment = {});
  void vmClear(std::string_view varDest, std::string_view comment = {});
  void vmLoadA(std::string_view varSrc, std::string_view comment = {});
  void vmLoadA(int32_t value, std::string_view comment = {});
  void vmLoadB(std::string_view varSrc, std::string_view comment = {});
  void vmLoadB(int32_t value, std::string_view comment = {});
  void vmLoadR(std::string_view varSrc, std::string_view comment = {});
  void vmLoadR(int32_t value, std::string_view comment = {});
  void vmStoreR(std::string_view varDest, std::string_view comment = {});
  void vmSub(std::string_view varDest, std::string_view comment = {});
  void vmSkipIfFlagSet(std::string_view flags, std::string_view comment = {});
  void vmGoto(std::string_view label, std::string_view comment = {});
  void vmGoto(Label label, std::string_view comment = {});
  void vmInc(std::string_view varDest, std::string_view comment = {});
  void vmIncTmr(std::string_view varDest, std::string_view comment = {});
  // R := A op B in 32-bit two's complement; no operand.
  void vmAddR(std::string_view comment = {});
  void vmSubR(std::string_view comment = {});
  void vmMulR(std::string_view comment = {});
  void vmDivR(std::string_view comment = {});
  void vmModR(std::string_view comment = {});
  void vmLabel(std::string_view label);
  void vmLabel(Label label);
  void vmInitVar(std::string_view varName, int32_t value, std::string_view comment);

  // --- comments and diagnostics ---
  void Comment(std::string_view msg);
  // A comment line whose text is the parts joined, without building the text first.
  void Comment(std::initializer_list<std::string_view> parts);
  void Oops(std::string_view msg);
  void CompileError(std::string_view msg);
  void Warning(std::string_view) {}
  // A finding at a line of the program; kept for compiler mode to report.
  void Report(Diagnostic::Severity severity, int32_t line, int32_t column, std::string reason);
  const std::vector<Diagnostic>& Diagnostics() const { return diagnostics_; }
  void Indent(int32_t count);

  bool NeedsToPopLabel = false;
  // Called as each rung's code begins, for views that link a rung to its listing lines.
  std::function<void()> onRungStart;
  // Called as each element of a rung (a block included) has been compiled, with the state bit
  // that then holds the power leaving it; for views that show a run on the diagram.
  std::function<void(const ELEM& element, const Symbol& state)> onElementEnd;

  // Hands every instruction, label and line that is no instruction to `records` too, as
  // it is written: the code without its text, for the machine of the same run.
  void RecordInto(CodeRecords& records) { records_ = &records; }
  // The same, for a caller that wants the records alone: the instructions and comment lines
  // are counted but not written (labels and the rare lines written otherwise still are).
  void RecordOnly(CodeRecords& records) {
    records_ = &records;
    textless_ = true;
  }
  // The listing line being written, from 1, as far as the emitter wrote the listing.
  int64_t LineNumber() const { return line_; }

  // Read access for tests.
  int32_t IndentCount() const { return indentCount; }
  size_t BitCount() const { return bits.size(); }

 protected:
  const VM_OP& FindOp(int32_t op) const;
  void Op(int32_t op, const std::vector<std::string>& args);
  bool IsBitAllocated(std::string_view bitName);
  const VM_BIT_INFO* FindBit1(std::string_view bitName);

 private:
  // The assembly name of a bit of "$Bits" storage: "$Bits<byte>:#<bit>".
  struct StorageName {
    static constexpr std::string_view kPrefix = "$Bits";
    static constexpr size_t kRoom = kPrefix.size() + TextCursor::kNumberRoom + 3;
    static void Put(TextCursor& at, int32_t storageBit);
  };

  // An instruction line: "mnemonic " written, room left for an operand of `operandRoom`
  // bytes and the end; EndInstruction writes the end.
  TextCursor StartInstruction(std::string_view mnemonic, size_t operandRoom,
                              std::string_view comment);
  void EndInstruction(TextCursor& line, std::string_view comment);
  // Hands the instruction being written, whose operand's text is [from, to), to the records.
  void Record(std::string_view mnemonic, const char* from, const char* to);
  void Record(std::string_view mnemonic, int32_t number);
  // Hands over an instruction on `bit`, which has a row, whose address `address` is.
  void RecordBit(std::string_view mnemonic, const Symbol& bit, std::string_view address);
  void RecordUnreadable(std::string_view word);
  void EmitBitOp(std::string_view mnemonic, const Symbol& bit, std::string_view comment);
  void EmitTextOp(std::string_view mnemonic, std::string_view operand, std::string_view comment);
  void EmitIntOp(std::string_view mnemonic, int32_t operand, std::string_view comment);
  // `storageBit`: the row's bit number in "$Bits" storage, or -1 for a named location.
  void AppendBitRow(Symbol& bit, std::string_view bitName, std::string_view assemblyName,
                    int32_t storageBit);
  // Appends a row with the next "$Bits" address.
  void AppendAllocatedBit(Symbol& bit, std::string_view bitName);

  static constexpr std::string_view kRisingEdges = "StoreOSR";
  static constexpr std::string_view kFallingEdges = "StoreOSF";
  static constexpr std::string_view kBranches = "Branch";

  LineWriter& out_;
  CodeRecords* records_ = nullptr;
  bool textless_ = false;  // RecordOnly
  int64_t line_ = 1;
  std::unique_ptr<SymbolTable> ownNames_;
  SymbolTable& names_;
  Symbol& mcr_;
  Symbol& rungTop_;
  Symbol& accumulator_;
  Symbol& risingEdges_;
  Symbol& fallingEdges_;
  Symbol& branches_;
  std::string oneShotName_;  // the name being made, reused
  int32_t GenSymbCountOneShot = 0;
  int32_t LabelCountOneShot = 0;
  int32_t BitAllocationCounter = 0;
  int32_t indentCount = 0;
  bool ConvertIfElse = true;
  std::vector<VM_OP> mnemo;
  Arena texts_;  // the rows and their texts
  BitRows bits;
  std::vector<std::string> if_labels;
  std::string unknownBitScratch_;
  std::vector<Diagnostic> diagnostics_;
};
