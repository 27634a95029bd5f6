// The VM code generator: bits table, labels and one-shot names, the operation table, and the
// emitter that prints the VM listing. The only place that knows the listing's line formats.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vm/bit_index.h"
#include "vm/vm_bit_info.h"
#include "vm/vm_op.h"

class LineWriter;

class VM_COMPILER {
 public:
  // `out` receives the listing (standard output in the tool).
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
  void AddBitInfo(std::string_view bitName, std::string_view assemblyName);
  void AllocateBit(std::string_view bitName);
  std::string AllocateBitOneShot(std::string_view prefix);
  // The row's assembly name, or "*ERROR* unknow bit " and the name. The view stays valid
  // until the next call.
  std::string_view BitAssemblyName(std::string_view bitName);
  void DumpBitsTable(LineWriter& sw) const;
  std::string GenSymbOneShot();
  std::string GenLabelOneShot(std::string_view prefix);
  std::string PopLabel();

  // --- emitter: one instruction line per call ---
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
  void vmInc(std::string_view varDest, std::string_view comment = {});
  void vmIncTmr(std::string_view varDest, std::string_view comment = {});
  void vmLabel(std::string_view label);
  void vmInitVar(std::string_view varName, int32_t value, std::string_view comment);

  // --- comments and diagnostics ---
  void Comment(std::string_view msg);
  // A comment line whose text is the parts joined, without building the text first.
  void Comment(std::initializer_list<std::string_view> parts);
  void Oops(std::string_view msg);
  void CompileError(std::string_view msg);
  void Warning(std::string_view) {}
  void Indent(int32_t count);

  bool NeedsToPopLabel = false;
  // On: a PARALLEL block is the OR of its branches and a SERIES block runs on the state it
  // receives. Off: both compile as nested rungs, the listing the tool has always printed.
  bool parallelAsOr = false;

  // Read access for tests.
  int32_t IndentCount() const { return indentCount; }
  size_t BitCount() const { return bits.size(); }

 protected:
  const VM_OP& FindOp(int32_t op) const;
  void Op(int32_t op, const std::vector<std::string>& args);
  bool IsBitAllocated(std::string_view bitName);
  const VM_BIT_INFO* FindBit1(std::string_view bitName);

 private:
  void EmitBitOp(std::string_view mnemonic, std::string_view bitName, std::string_view comment);
  void EmitTextOp(std::string_view mnemonic, std::string_view operand, std::string_view comment);
  void EmitIntOp(std::string_view mnemonic, int32_t operand, std::string_view comment);
  void EndInstruction(std::string_view comment);
  // Index of the first row whose name matches, or -1.
  int64_t FindBitRow(std::string_view bitName);
  void AppendBitRow(std::string_view bitName, std::string_view assemblyName);
  // Appends a row for a name known to be absent, with the next "$Bits" address.
  void AppendAllocatedBit(std::string_view bitName);
  void RememberRecent(std::string_view bitName, uint32_t row);

  LineWriter& out_;
  int32_t GenSymbCountOneShot = 0;
  int32_t LabelCountOneShot = 0;
  int32_t BitAllocationCounter = 0;
  int32_t indentCount = 0;
  bool ConvertIfElse = true;
  std::vector<VM_OP> mnemo;
  std::vector<VM_BIT_INFO> bits;
  std::vector<std::string> if_labels;

  // Lookups never scan the table: the first row of each case-mapped name is indexed, and
  // each one-shot prefix remembers the first suffix that may still be free.
  BitIndex bitIndex_;
  std::unordered_map<std::string, int64_t> oneShotNext_;
  // The listing names the same few bits over and over ("$rung_top", the element's own bit):
  // the last rows found are remembered by their exact spelling before any case mapping.
  struct RecentBit {
    static constexpr size_t kMaxName = 46;  // longer names are simply not remembered
    char name[kMaxName];
    uint8_t size = 0;
    uint32_t row = 0;
    uint64_t lastUse = 0;
    std::string_view Name() const { return std::string_view(name, size); }
  };
  static constexpr size_t kRecentBits = 4;
  std::array<RecentBit, kRecentBits> recentBits_;
  size_t recentCount_ = 0;
  uint64_t lookupClock_ = 0;
  std::string keyScratch_;
  std::string unknownBitScratch_;
};
