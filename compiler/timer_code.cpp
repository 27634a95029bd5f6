#include "compiler/timer_code.h"

#include <string>

#include "elements/counter.h"
#include "elements/timers.h"
#include "vm/instruction_set.h"
#include "vm/vm_compiler.h"

namespace {

// While powered and short of the period, counts the scan and holds the power back; a count
// that has reached the period lets the power through. vmSub gives period - count.
void CountTowardsPeriod(VM_COMPILER& vmc, const Symbol& state, std::string_view name,
                        int32_t period, Label end, bool retentive) {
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

void CompileRto(VM_COMPILER& vmc, const ELEM_TIMER& timer, const Symbol& state) {
  // Unpowered: the count is kept and the power stays off.
  const Label end = vmc.GenLabelOneShot("RTO_End");
  timer.CommentLine(vmc);
  vmc.vmSkipIfBitSet(state);
  vmc.vmGoto(end);
  CountTowardsPeriod(vmc, state, timer.name, timer.Period(), end, true);
  vmc.vmLabel(end);
}

void CompileTon(VM_COMPILER& vmc, const ELEM_TIMER& timer, const Symbol& state) {
  const Label restart = vmc.GenLabelOneShot("TON_Lbl");
  const Label end = vmc.GenLabelOneShot("TON_End");
  timer.CommentLine(vmc);
  vmc.vmSkipIfBitSet(state);
  vmc.vmGoto(restart);
  CountTowardsPeriod(vmc, state, timer.name, timer.Period(), end, false);
  vmc.vmGoto(end);
  vmc.vmLabel(restart);
  vmc.vmClear(timer.name, "unpowered: start again");
  vmc.vmLabel(end);
}

void CompileTof(VM_COMPILER& vmc, const ELEM_TIMER& timer, const Symbol& state) {
  const auto& tof = static_cast<const ELEM_TOF&>(timer);
  const std::string_view name = timer.name;
  timer.CommentLine(vmc);
  const Label initialised = vmc.GenLabelOneShot("TOF_Lbl");
  const Label end = vmc.GenLabelOneShot("TOF_End");
  Symbol& antiglitch = tof.Antiglitch();
  if (!antiglitch.HasRow()) {
    std::string antiglitchName(1, '$');
    antiglitchName.append(name).append("_antiglitch");
    vmc.AllocateBit(antiglitch, antiglitchName);
  }
  vmc.Warning("replace antiGlitch with vmInitVar()");
  // Give the count its initial value, the period, once.
  vmc.vmSkipIfBitClear(antiglitch);
  vmc.vmGoto(initialised);
  vmc.vmLoadR(timer.Period());
  vmc.vmStoreR(name);
  vmc.vmLabel(initialised);
  vmc.vmSetBit(antiglitch);
  // Power present: hold the count at zero and pass the power on.
  vmc.vmSkipIfBitClear(state);
  vmc.vmClear(name);
  vmc.vmSkipIfBitClear(state);
  vmc.vmGoto(end);
  // Power absent: keep the rung powered until the count reaches the period.
  vmc.vmLoadA(timer.Period());
  vmc.vmLoadB(name);
  vmc.vmSub("", "period - count");
  vmc.vmSkipIfFlagSet(ConditionName(Condition::kGreater), "still counting");
  vmc.vmGoto(end, "elapsed: the power stays off");
  vmc.vmInc(name);
  vmc.vmSetBit(state);
  vmc.vmLabel(end);
}

void CompileCounter(VM_COMPILER& vmc, const ELEM_CTC& counter, const Symbol& state) {
  const std::string_view name = counter.Name();
  vmc.Comment({counter.Marker(), " ", name});
  const Label end = vmc.GenLabelOneShot("CTC_End");
  const Symbol& previous = vmc.NewOneShotBit({counter.NameSymbol(), name});
  // Count only when power is present now and was absent on the pass before.
  vmc.vmSkipIfBitSet(state);
  vmc.vmGoto(end);
  vmc.vmSkipIfBitClear(previous);
  vmc.vmGoto(end);
  // Compared before counting, so the count never passes the limit, even at INT32_MAX.
  vmc.vmLoadA(counter.Max());
  vmc.vmLoadB(name);
  vmc.vmSub("", "limit - count");
  vmc.vmSkipIfFlagSet(ConditionName(Condition::kGreater), "below the limit");
  vmc.vmClear(name, "at the limit: restart from 0");
  vmc.vmSkipIfFlagSet(ConditionName(Condition::kLessOrEqual), "at the limit");
  vmc.vmInc(name, "up");
  vmc.vmLabel(end);
  vmc.vmGetBit(state);
  vmc.vmPutBit(previous);
}
