// One row of the compiler's operation table: an op code, the instruction's binary code and
// the assembler template whose "{N}" placeholders stand for the operands.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LineWriter;
class VM_COMPILER;

class VM_OP {
 public:
  VM_OP(int32_t op, int32_t bin, std::string genLine);

  bool Match(int32_t op) const { return fop == op; }
  int32_t OpCode() const { return fop; }
  // Writes one table line: label column or blanks, hex code, operands, " ; ", the template.
  void Generate(VM_COMPILER& vmc, LineWriter& sw, const std::vector<std::string>& args) const;

 private:
  int32_t fop;
  int32_t fbin;
  std::string fgenLine;
  // Flags of the row that nothing reads yet.
  [[maybe_unused]] bool fimplemented = false;
  [[maybe_unused]] bool fused = false;
};
