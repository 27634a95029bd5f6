// Move of a value into a variable, and the equality compare of two operands.
// Operands are printed as written, whether names or numbers.
#pragma once
#include "elements/compare.h"
#include "elements/elem.h"

class ELEM_MOVE : public ELEM_LEAF {
 public:
  ELEM_MOVE(PLC* owner, std::string_view line);
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kMove; }
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
  std::string_view Src() const { return src; }
  std::string_view Dest() const { return dest; }

 private:
  std::string_view src;
  std::string_view dest;
};

// The one compare a 0.1 file holds, and so the one with code in the console run.
class ELEM_EQU : public ELEM_COMPARE {
 public:
  ELEM_EQU(PLC* owner, std::string_view line) : ELEM_COMPARE(owner, line) {}
  Kind kind() const override { return Kind::kEqu; }
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
};
