// The counter counts on the pass where power arrives; the one-shots pass power for one pass
// on a rising or falling edge. Each keeps the previous pass's power in a one-shot bit.
#include <string>

#include "elements/counter.h"
#include "vm/vm_compiler.h"

void ELEM_CTC::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  vmc.Comment({Marker(), " ", name});
  const Label end = vmc.GenLabelOneShot("CTC_End");
  const Symbol& previous = vmc.NewOneShotBit({*symbol, name});
  // Count only when power is present now and was absent on the pass before.
  vmc.vmSkipIfBitSet(StateInOut);
  vmc.vmGoto(end);
  vmc.vmSkipIfBitClear(previous);
  vmc.vmGoto(end);
  vmc.vmInc(name);
  vmc.vmLoadA(name);
  vmc.vmLoadB(max);
  vmc.vmSub("", "up ?");
  vmc.vmSkipIfFlagSet("GT");
  vmc.vmClear(name, "restart from 0");
  vmc.vmLabel(end);
  vmc.vmGetBit(StateInOut);
  vmc.vmPutBit(previous);
}

void ELEM_ONE_SHOT_RISING::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  const Symbol& previous = vmc.NewOneShotBit(vmc.RisingEdges());
  vmc.Comment({Marker(), " ", vmc.BitName(previous)});
  vmc.vmGetBit(StateInOut);
  vmc.vmSkipIfBitClear(previous);
  vmc.vmClearBit(StateInOut);
  vmc.vmPutBit(previous);
}

void ELEM_ONE_SHOT_FALLING::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  const Symbol& previous = vmc.NewOneShotBit(vmc.FallingEdges());
  const Label powered = vmc.GenLabelOneShot("OSF_Lbl");
  const Label end = vmc.GenLabelOneShot("OSF_End");
  vmc.Comment({Marker(), " ", vmc.BitName(previous)});
  vmc.vmGetBit(StateInOut);
  vmc.vmSkipIfBitClear(StateInOut);
  vmc.vmGoto(powered);
  vmc.vmSkipIfBitClear(previous, "line is clear");
  vmc.vmSetBit(StateInOut);
  vmc.vmGoto(end);
  vmc.vmLabel(powered);
  vmc.vmClearBit(StateInOut, "line is set");
  vmc.vmLabel(end);
  vmc.vmPutBit(previous);
}
