// The compares of two operands as signed 32-bit numbers: EQU, and GRT, GEQ, LES, LEQ and NEQ,
// which only 2.0 files hold. Operands are variable names or numbers, kept as written.
#pragma once
#include "elements/elem.h"
#include "vm/instruction_set.h"

class ELEM_COMPARE : public ELEM_LEAF {
 public:
  // The line is "KEYWORD op1 op2".
  ELEM_COMPARE(PLC* owner, std::string_view line);
  std::string_view Marker() const override;
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  std::string_view Op1() const { return op1; }
  std::string_view Op2() const { return op2; }
  // What must hold of Op1 - Op2 for the power to pass.
  Condition Passes() const;

 private:
  std::string_view op1;
  std::string_view op2;
};

// Each compare but EQU (move.h) is this class with its kind, which alone tells them apart:
// no field of its own, so a compare node is no larger than EQU's always was.
template <Kind K>
class ELEM_COMPARE_OF final : public ELEM_COMPARE {
 public:
  using ELEM_COMPARE::ELEM_COMPARE;
  Kind kind() const override { return K; }
};

// The relation as the diagram writes it between the operands: "==", ">", ">=" ...
std::string_view RelationText(Condition condition);
