// The timers count passes in their variable and compare the count with the period in cycles:
// retentive keeps its count, on-delay restarts it when power goes, off-delay counts without power.
// Compiler mode's code is the one the machine's definition makes right (docs/formats.md); the
// console run keeps the code it has always printed.
#include <string>

#include "compile/user_names.h"
#include "elements/plc.h"
#include "elements/timers.h"
#include "vm/instruction_set.h"
#include "vm/vm_compiler.h"

namespace {

// While powered and short of the period, counts the scan and holds the power back; a count
// that has reached the period lets the power through. vmSub gives period - count.
void CountTowardsPeriod(VM_COMPILER& vmc, const Symbol& state, std::string_view name,
                        int32_t period, std::string_view end, bool retentive) {
  vmc.vmLoadA(period);
  vmc.vmLoadB(name);
  vmc.vmSub("", "period - count");
  vmc.vmSkipIfFlagSet(ConditionName(Condition::kGreater), "still counting");
  vmc.vmGoto(end, "elapsed: the power passes");
  if (retentive) {
    vmc.vmIncTmr(name);
  } else {
    vmc.vmInc(name);
  }
  vmc.vmClearBit(state);
}

}  // namespace

int32_t ELEM_TIMER::Period() const {
  const int32_t cycle = FOwner != nullptr ? FOwner->CycleTime() : 0;
  if (cycle == 0) return 0;
  // INT32_MIN / -1 cannot happen: the cycle time is always positive.
  return delay / cycle;
}

void ELEM_TIMER::CommentLine(VM_COMPILER& vmc) const {
  const std::string delayText = std::to_string(delay);
  const std::string periodText = std::to_string(Period());
  vmc.Comment({Marker(), " ", name, " delay=", delayText, " period=", periodText});
}

void ELEM_RTO::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  if (vmc.compilerMode) {
    // Unpowered: the count is kept and the power stays off.
    const std::string end = vmc.GenLabelOneShot("RTO_End");
    CommentLine(vmc);
    CheckVariableName(vmc, *this, Marker(), name);
    vmc.vmSkipIfBitSet(StateInOut);
    vmc.vmGoto(end);
    CountTowardsPeriod(vmc, StateInOut, name, Period(), end, true);
    vmc.vmLabel(end);
    return;
  }
  const std::string elapsed = vmc.GenLabelOneShot("RTO_Elapsed");
  const std::string end = vmc.GenLabelOneShot("RTO_End");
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
  if (vmc.compilerMode) {
    const std::string restart = vmc.GenLabelOneShot("TON_Lbl");
    const std::string end = vmc.GenLabelOneShot("TON_End");
    CommentLine(vmc);
    CheckVariableName(vmc, *this, Marker(), name);
    vmc.vmSkipIfBitSet(StateInOut);
    vmc.vmGoto(restart);
    CountTowardsPeriod(vmc, StateInOut, name, Period(), end, false);
    vmc.vmGoto(end);
    vmc.vmLabel(restart);
    vmc.vmClear(name, "unpowered: start again");
    vmc.vmLabel(end);
    return;
  }
  const std::string restart = vmc.GenLabelOneShot("TON_Lbl");
  const std::string end = vmc.GenLabelOneShot("TON_End");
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
  if (vmc.compilerMode) CheckVariableName(vmc, *this, Marker(), name);
  std::string antiglitchName(1, '$');
  antiglitchName.append(name).append("_antiglitch");
  Symbol& antiglitch = vmc.Names().Intern(antiglitchName);
  const std::string initialised = vmc.GenLabelOneShot("TOF_Lbl");
  const std::string end = vmc.GenLabelOneShot("TOF_End");
  vmc.AllocateBit(antiglitch, antiglitchName);
  vmc.Warning("replace antiGlitch with vmInitVar()");
  // Give the count its initial value, the period, once.
  vmc.vmSkipIfBitClear(antiglitch);
  vmc.vmGoto(initialised);
  vmc.vmLoadR(Period());
  vmc.vmStoreR(name);
  vmc.vmLabel(initialised);
  vmc.vmSetBit(antiglitch);
  // Power present: hold the count at zero and pass the power on.
  vmc.vmSkipIfBitClear(StateInOut);
  vmc.vmClear(name);
  vmc.vmSkipIfBitClear(StateInOut);
  vmc.vmGoto(end);
  // Power absent: keep the rung powered until the count reaches the period.
  if (vmc.compilerMode) {
    vmc.vmLoadA(Period());
    vmc.vmLoadB(name);
    vmc.vmSub("", "period - count");
    vmc.vmSkipIfFlagSet(ConditionName(Condition::kGreater), "still counting");
    vmc.vmGoto(end, "elapsed: the power stays off");
  } else {
    vmc.vmLoadA(name);
    vmc.vmLoadB(Period());
    vmc.vmSub("");
    vmc.vmSkipIfFlagSet("LE");
    vmc.vmGoto(end);
  }
  vmc.vmInc(name);
  vmc.vmSetBit(StateInOut);
  vmc.vmLabel(end);
}
