// The counter counts on the pass where power arrives; the one-shots pass power for one pass
// on a rising or falling edge. Each keeps the previous pass's power in a one-shot bit.
#include <string>

#include "compile/user_names.h"
#include "elements/counter.h"
#include "vm/instruction_set.h"
#include "vm/vm_compiler.h"

void ELEM_CTC::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  vmc.Comment({Marker(), " ", name});
  const std::string end = vmc.GenLabelOneShot("CTC_End");
  const Symbol& previous = vmc.NewOneShotBit(name);
  // Count only when power is present now and was absent on the pass before.
  vmc.vmSkipIfBitSet(StateInOut);
  vmc.vmGoto(end);
  vmc.vmSkipIfBitClear(previous);
  vmc.vmGoto(end);
  if (vmc.compilerMode) {
    // Compared before counting, so the count never passes the limit, even at INT32_MAX.
    CheckVariableName(vmc, *this, Marker(), name);
    vmc.vmLoadA(max);
    vmc.vmLoadB(name);
    vmc.vmSub("", "limit - count");
    vmc.vmSkipIfFlagSet(ConditionName(Condition::kGreater), "below the limit");
    vmc.vmClear(name, "at the limit: restart from 0");
    vmc.vmSkipIfFlagSet(ConditionName(Condition::kLessOrEqual), "at the limit");
    vmc.vmInc(name, "up");
  } else {
    vmc.vmInc(name);
    vmc.vmLoadA(name);
    vmc.vmLoadB(max);
    vmc.vmSub("", "up ?");
    vmc.vmSkipIfFlagSet("GT");
    vmc.vmClear(name, "restart from 0");
  }
  vmc.vmLabel(end);
  vmc.vmGetBit(StateInOut);
  vmc.vmPutBit(previous);
}

void ELEM_ONE_SHOT_RISING::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  const Symbol& previous = vmc.NewOneShotBit("StoreOSR");
  vmc.Comment({Marker(), " ", vmc.BitName(previous)});
  vmc.vmGetBit(StateInOut);
  vmc.vmSkipIfBitClear(previous);
  vmc.vmClearBit(StateInOut);
  vmc.vmPutBit(previous);
}

void ELEM_ONE_SHOT_FALLING::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  const Symbol& previous = vmc.NewOneShotBit("StoreOSF");
  const std::string powered = vmc.GenLabelOneShot("OSF_Lbl");
  const std::string end = vmc.GenLabelOneShot("OSF_End");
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
