#include "compiler/compare_code.h"

#include "elements/arithmetic.h"
#include "elements/compare.h"
#include "vm/instruction_set.h"
#include "vm/vm_compiler.h"

namespace {

// Labels keep their prefix by reference, so each is a literal.
std::string_view EndLabel(Condition passes) {
  switch (passes) {
    case Condition::kEqual: return "EQU_End";
    case Condition::kNotEqual: return "NEQ_End";
    case Condition::kGreater: return "GRT_End";
    case Condition::kGreaterOrEqual: return "GEQ_End";
    case Condition::kLess: return "LES_End";
    case Condition::kLessOrEqual: return "LEQ_End";
  }
  return "CMP_End";
}

std::string_view EndLabel(Arithmetic operation) {
  switch (operation) {
    case Arithmetic::kAdd: return "ADD_End";
    case Arithmetic::kSub: return "SUB_End";
    case Arithmetic::kMul: return "MUL_End";
    case Arithmetic::kDiv: return "DIV_End";
    case Arithmetic::kMod: return "MOD_End";
  }
  return "MATH_End";
}

void Operate(VM_COMPILER& vmc, Arithmetic operation) {
  switch (operation) {
    case Arithmetic::kAdd: return vmc.vmAddR();
    case Arithmetic::kSub: return vmc.vmSubR();
    case Arithmetic::kMul: return vmc.vmMulR();
    case Arithmetic::kDiv: return vmc.vmDivR();
    case Arithmetic::kMod: return vmc.vmModR();
  }
}

}  // namespace

// EQU's code here is the console run's byte for byte; vmSub takes A - B exactly, so no
// operands are too far apart to compare.
void CompileCompare(VM_COMPILER& vmc, const ELEM_COMPARE& compare, const Symbol& state) {
  const Label end = vmc.GenLabelOneShot(EndLabel(compare.Passes()));
  vmc.Comment({compare.Marker(), " ", compare.Op1(), " ", RelationText(compare.Passes()), " ",
               compare.Op2()});
  vmc.vmSkipIfBitSet(state);
  vmc.vmGoto(end);
  vmc.vmLoadA(compare.Op1());
  vmc.vmLoadB(compare.Op2());
  vmc.vmSub("");
  vmc.vmSkipIfFlagSet(ConditionName(compare.Passes()));
  vmc.vmClearBit(state);
  vmc.vmLabel(end);
}

void CompileMath(VM_COMPILER& vmc, const ELEM_MATH& math, const Symbol& state) {
  const Label end = vmc.GenLabelOneShot(EndLabel(math.Operation()));
  vmc.Comment({math.Marker(), " ", math.Dest(), " = ", math.Op1(), " ",
               OperatorText(math.Operation()), " ", math.Op2()});
  vmc.vmSkipIfBitSet(state);
  vmc.vmGoto(end);
  vmc.vmLoadA(math.Op1());
  vmc.vmLoadB(math.Op2());
  // A division by 0 leaves R as it is: loaded with the destination, it stores it back.
  if (math.Divides()) vmc.vmLoadR(math.Dest(), "kept when dividing by 0");
  Operate(vmc, math.Operation());
  vmc.vmStoreR(math.Dest());
  vmc.vmLabel(end);
}
