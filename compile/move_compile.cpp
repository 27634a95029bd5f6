// The move copies its source into its destination while powered, and rejects a number as
// destination; the compare clears the rung state unless its operands are equal.
#include <string>

#include "elements/move.h"
#include "text/number.h"
#include "vm/vm_compiler.h"

void ELEM_MOVE::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  const Label end = vmc.GenLabelOneShot("MOVE_End");
  vmc.Comment({Marker(), " ", dest, " = ", src});
  if (IsNumber(dest)) {
    vmc.CompileError("Move instruction: " + std::string(dest) + " not a valid destination.");
    return;
  }
  vmc.vmSkipIfBitSet(StateInOut);
  vmc.vmGoto(end);
  vmc.vmLoadR(src);
  vmc.vmStoreR(dest);
  vmc.vmLabel(end);
}

void ELEM_EQU::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  const Label end = vmc.GenLabelOneShot("EQU_End");
  vmc.Comment({Marker(), " ", Op1(), " == ", Op2()});
  vmc.vmSkipIfBitSet(StateInOut);
  vmc.vmGoto(end);
  vmc.vmLoadA(Op1());
  vmc.vmLoadB(Op2());
  vmc.vmSub("");
  vmc.vmSkipIfFlagSet("EQ");
  vmc.vmClearBit(StateInOut);
  vmc.vmLabel(end);
}
