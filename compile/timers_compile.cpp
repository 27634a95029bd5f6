// The timers count passes in their variable and compare the count with the period in cycles:
// retentive keeps its count, on-delay restarts it when power goes, off-delay counts without power.
// This is the console run's code; compiler mode has its own (compiler/timer_code.cpp).
#include <algorithm>
#include <climits>
#include <string>

#include "elements/plc.h"
#include "elements/timers.h"
#include "vm/vm_compiler.h"

int64_t ELEM_TIMER::ExactPeriod() const {
  const int32_t cycle = FOwner != nullptr ? FOwner->CycleTime() : 0;
  if (cycle == 0) return 0;
  // INT64_MIN / -1 cannot happen: the cycle time is always positive.
  return delay / cycle;
}

int32_t ELEM_TIMER::Period() const {
  return static_cast<int32_t>(std::clamp<int64_t>(ExactPeriod(), INT32_MIN, INT32_MAX));
}

void ELEM_TIMER::CommentLine(VM_COMPILER& vmc) const {
  const std::string delayText = std::to_string(delay);
  const std::string periodText = std::to_string(Period());
  vmc.Comment({Marker(), " ", name, " delay=", delayText, " period=", periodText});
}

void ELEM_RTO::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  const Label elapsed = vmc.GenLabelOneShot("RTO_Elapsed");
  const Label end = vmc.GenLabelOneShot("RTO_End");
  CommentLine(vmc);
  vmc.vmLoadA(name);
  vmc.vmLoadB(Period());
  vmc.vmSub("", std::string(name) + " - " + std::to_string(Period()));
  vmc.vmSkipIfFlagSet("LEZ", "is elapsed ?");
  vmc.vmGoto(elapsed, "yes");
  vmc.vmSkipIfBitClear(StateInOut, "not elapsed");
  vmc.vmIncTmr(name);
  vmc.vmClearBit(StateInOut);
  vmc.vmGoto(end);
  vmc.vmLabel(elapsed);
  vmc.vmSetBit(StateInOut, "elapsed, turn ON");
  vmc.vmLabel(end);
}

void ELEM_TON::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  const Label restart = vmc.GenLabelOneShot("TON_Lbl");
  const Label end = vmc.GenLabelOneShot("TON_End");
  CommentLine(vmc);
  vmc.vmSkipIfBitSet(StateInOut);
  vmc.vmGoto(restart);
  vmc.vmLoadA(name);
  vmc.vmLoadB(Period());
  vmc.vmSub("");
  vmc.vmSkipIfFlagSet("GE");
  vmc.vmGoto(end);
  vmc.vmInc(name);
  vmc.vmClearBit(StateInOut);
  vmc.vmGoto(end);
  vmc.vmLabel(restart);
  vmc.vmClear(name);
  vmc.vmLabel(end);
}

void ELEM_TOF::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  CommentLine(vmc);
  const Label initialised = vmc.GenLabelOneShot("TOF_Lbl");
  const Label end = vmc.GenLabelOneShot("TOF_End");
  if (!antiglitch->HasRow()) {
    std::string antiglitchName(1, '$');
    antiglitchName.append(name).append("_antiglitch");
    vmc.AllocateBit(*antiglitch, antiglitchName);
  }
  vmc.Warning("replace antiGlitch with vmInitVar()");
  // Give the count its initial value, the period, once.
  vmc.vmSkipIfBitClear(*antiglitch);
  vmc.vmGoto(initialised);
  vmc.vmLoadR(Period());
  vmc.vmStoreR(name);
  vmc.vmLabel(initialised);
  vmc.vmSetBit(*antiglitch);
  // Power present: hold the count at zero and pass the power on.
  vmc.vmSkipIfBitClear(StateInOut);
  vmc.vmClear(name);
  vmc.vmSkipIfBitClear(StateInOut);
  vmc.vmGoto(end);
  // Power absent: keep the rung powered until the count reaches the period.
  vmc.vmLoadA(name);
  vmc.vmLoadB(Period());
  vmc.vmSub("");
  vmc.vmSkipIfFlagSet("LE");
  vmc.vmGoto(end);
  vmc.vmInc(name);
  vmc.vmSetBit(StateInOut);
  vmc.vmLabel(end);
}
