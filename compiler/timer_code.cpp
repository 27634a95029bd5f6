#include "compiler/timer_code.h"

#include <climits>
#include <string>

#include "elements/counter.h"
#include "elements/timers.h"
#include "vm/instruction_set.h"
#include "vm/vm_compiler.h"

namespace {

// While powered and short of the period, counts the scan and holds the power back; a count
// that has reached the period lets the power through. vmSub gives period - count.
void CountTowardsPeriod(VM_COMPILER& vmc, const Symbol& state, std::string_view name,
                        int32_t period, Label end) {
  vmc.vmLoadA(period);
  vmc.vmLoadB(name);
  vmc.vmSub("", "period - count");
  vmc.vmSkipIfFlagSet(ConditionName(Condition::kGreater), "still counting");
  vmc.vmGoto(end, "elapsed: the power passes");
  vmc.vmInc(name);
  vmc.vmClearBit(state);
}

// The rung state := whether `count` - `value` escapes `blocks`, the condition under which the
// power does not pass; the rung's own power plays no part.
void PassWhen(VM_COMPILER& vmc, const Symbol& state, std::string_view count, int32_t value,
              Condition blocks, std::string_view comment) {
  vmc.vmLoadA(count);
  vmc.vmLoadB(value);
  vmc.vmSub("");
  vmc.vmClearBit(state);
  vmc.vmSkipIfFlagSet(ConditionName(blocks), comment);
  vmc.vmSetBit(state);
}

// Jumps to `noEdge` unless the power rose in this scan; `previous` holds the last scan's.
void SkipUnlessRisingEdge(VM_COMPILER& vmc, const Symbol& state, const Symbol& previous,
                          Label noEdge) {
  vmc.vmSkipIfBitSet(state);
  vmc.vmGoto(noEdge, "unpowered");
  vmc.vmSkipIfBitClear(previous);
  vmc.vmGoto(noEdge, "powered before");
}

void RememberPower(VM_COMPILER& vmc, const Symbol& state, const Symbol& previous) {
  vmc.vmGetBit(state);
  vmc.vmPutBit(previous);
}

}  // namespace

void CompileRto(VM_COMPILER& vmc, const ELEM_TIMER& timer, const Symbol& state) {
  // Counts powered scans up to P + 1 and keeps the count unpowered; done at P + 1, with or
  // without power. P + 1 is held to the 32-bit range: the checks refuse a period that needs more.
  const int32_t done = timer.Period() == INT32_MAX ? INT32_MAX : timer.Period() + 1;
  const Label counted = vmc.GenLabelOneShot("RTO_End");
  timer.CommentLine(vmc);
  vmc.vmSkipIfBitSet(state);
  vmc.vmGoto(counted, "unpowered: the count is kept");
  vmc.vmLoadA(done);
  vmc.vmLoadB(timer.name);
  vmc.vmSub("", "period + 1 - count");
  vmc.vmSkipIfFlagSet(ConditionName(Condition::kLessOrEqual), "done: no more counting");
  vmc.vmIncTmr(timer.name);
  vmc.vmLabel(counted);
  PassWhen(vmc, state, timer.name, done, Condition::kLess, "done when count >= period + 1");
}

void CompileTp(VM_COMPILER& vmc, const ELEM_TP& timer, const Symbol& state) {
  // The count is the scans the pulse has lasted; 0 (or less) is idle.
  const std::string_view name = timer.name;
  const Label idle = vmc.GenLabelOneShot("TP_Idle");
  const Label noEdge = vmc.GenLabelOneShot("TP_End");
  const Symbol& previous = vmc.NewOneShotBit({timer.NameSymbol(), name});
  timer.CommentLine(vmc);
  // A pulse goes on until it has lasted its length, then the timer is idle again.
  vmc.vmLoadA(name);
  vmc.vmLoadB(0);
  vmc.vmSub("", "count - 0");
  vmc.vmSkipIfFlagSet(ConditionName(Condition::kGreater), "pulsing");
  vmc.vmGoto(idle);
  vmc.vmLoadA(timer.PulseScans());
  vmc.vmLoadB(name);
  vmc.vmSub("", "length - count");
  vmc.vmSkipIfFlagSet(ConditionName(Condition::kLessOrEqual), "the pulse has lasted its length");
  vmc.vmInc(name);
  vmc.vmSkipIfFlagSet(ConditionName(Condition::kGreater), "the pulse goes on");
  vmc.vmClear(name, "idle");
  vmc.vmLabel(idle);
  // A rising edge while idle starts a pulse.
  SkipUnlessRisingEdge(vmc, state, previous, noEdge);
  vmc.vmLoadA(name);
  vmc.vmLoadB(0);
  vmc.vmSub("", "count - 0");
  vmc.vmSkipIfFlagSet(ConditionName(Condition::kLessOrEqual), "idle");
  vmc.vmGoto(noEdge, "pulsing: not restarted");
  vmc.vmLoadR(1);
  vmc.vmStoreR(name, "the pulse's first scan");
  vmc.vmLabel(noEdge);
  RememberPower(vmc, state, previous);
  PassWhen(vmc, state, name, 0, Condition::kLessOrEqual, "on while pulsing");
}

void CompileCtu(VM_COMPILER& vmc, const ELEM_PRESET_COUNTER& counter, const Symbol& state) {
  const std::string_view name = counter.Name();
  const std::string preset = std::to_string(counter.Preset());
  vmc.Comment({counter.Marker(), " ", name, " preset=", preset});
  const Label noEdge = vmc.GenLabelOneShot("CTU_End");
  const Symbol& previous = vmc.NewOneShotBit({counter.NameSymbol(), name});
  SkipUnlessRisingEdge(vmc, state, previous, noEdge);
  vmc.vmLoadA(name);
  vmc.vmLoadB(INT32_MAX);
  vmc.vmSub("", "count - largest");
  vmc.vmSkipIfFlagSet(ConditionName(Condition::kGreaterOrEqual), "at the largest: it stays");
  vmc.vmInc(name, "up");
  vmc.vmLabel(noEdge);
  RememberPower(vmc, state, previous);
  PassWhen(vmc, state, name, counter.Preset(), Condition::kLess, "done when count >= preset");
}

void CompileCtd(VM_COMPILER& vmc, const ELEM_PRESET_COUNTER& counter, const Symbol& state) {
  const std::string_view name = counter.Name();
  const std::string preset = std::to_string(counter.Preset());
  vmc.Comment({counter.Marker(), " ", name, " preset=", preset});
  const Label noEdge = vmc.GenLabelOneShot("CTD_End");
  const Symbol& previous = vmc.NewOneShotBit({counter.NameSymbol(), name});
  SkipUnlessRisingEdge(vmc, state, previous, noEdge);
  vmc.vmLoadA(name);
  vmc.vmLoadB(INT32_MIN);
  vmc.vmSub("", "count - smallest");
  vmc.vmSkipIfFlagSet(ConditionName(Condition::kGreater), "above the smallest");
  vmc.vmGoto(noEdge, "at the smallest: it stays");
  vmc.vmLoadB(1);
  vmc.vmSubR();
  vmc.vmStoreR(name, "down");
  vmc.vmLabel(noEdge);
  RememberPower(vmc, state, previous);
  PassWhen(vmc, state, name, 0, Condition::kGreater, "done when count <= 0");
}

void CompileReset(VM_COMPILER& vmc, const ELEM_RES& reset, std::span<const ELEM* const> targets,
                  const Symbol& state) {
  vmc.Comment({reset.Marker(), " ", reset.Name()});
  const Label end = vmc.GenLabelOneShot("RES_End");
  vmc.vmSkipIfBitSet(state);
  vmc.vmGoto(end, "unpowered");
  for (const ELEM* target : targets) {
    switch (target->kind()) {
      case Kind::kTon: case Kind::kRto: case Kind::kTp: {
        const auto& timer = static_cast<const ELEM_TIMER&>(*target);
        vmc.vmClear(timer.name, "no time elapsed");
        break;
      }
      case Kind::kTof: {
        // The count at the period: elapsed, so the timer is off until power comes.
        const auto& timer = static_cast<const ELEM_TIMER&>(*target);
        vmc.vmLoadR(timer.Period());
        vmc.vmStoreR(timer.name, "elapsed");
        break;
      }
      case Kind::kCtc:
        vmc.vmClear(static_cast<const ELEM_CTC&>(*target).Name(), "count 0");
        break;
      case Kind::kCtu:
        vmc.vmClear(static_cast<const ELEM_PRESET_COUNTER&>(*target).Name(), "count 0");
        break;
      case Kind::kCtd: {
        const auto& counter = static_cast<const ELEM_PRESET_COUNTER&>(*target);
        vmc.vmLoadR(counter.Preset());
        vmc.vmStoreR(counter.Name(), "count at the preset");
        break;
      }
      // Not a timer or counter: nothing of its to reset.
      case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kContacts:
      case Kind::kCoil: case Kind::kTimer: case Kind::kOneShotRising:
      case Kind::kOneShotFalling: case Kind::kMove: case Kind::kEqu: case Kind::kSeries:
      case Kind::kParallel: case Kind::kProgram: case Kind::kRung: case Kind::kList:
      case Kind::kTargetList: case Kind::kTarget: case Kind::kIoList: case Kind::kIo:
      case Kind::kInput: case Kind::kOutput: case Kind::kRelay: case Kind::kRes:
      case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq: case Kind::kNeq:
      case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod:
        break;
    }
  }
  vmc.vmLabel(end);
}

void CompileDownCounterPresets(VM_COMPILER& vmc,
                               std::span<const ELEM_PRESET_COUNTER* const> counters) {
  if (counters.empty()) return;
  const Symbol& loaded = vmc.NewOneShotBit("PresetsLoaded");
  const Label end = vmc.GenLabelOneShot("CTD_Loaded");
  vmc.Comment("the down counters start at their presets");
  vmc.vmSkipIfBitClear(loaded);
  vmc.vmGoto(end, "loaded in the first scan");
  for (const ELEM_PRESET_COUNTER* counter : counters) {
    vmc.vmLoadR(counter->Preset());
    vmc.vmStoreR(counter->Name(), "power-up count");
  }
  vmc.vmSetBit(loaded);
  vmc.vmLabel(end);
}

void CompileTon(VM_COMPILER& vmc, const ELEM_TIMER& timer, const Symbol& state) {
  const Label restart = vmc.GenLabelOneShot("TON_Lbl");
  const Label end = vmc.GenLabelOneShot("TON_End");
  timer.CommentLine(vmc);
  vmc.vmSkipIfBitSet(state);
  vmc.vmGoto(restart);
  CountTowardsPeriod(vmc, state, timer.name, timer.Period(), end);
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
