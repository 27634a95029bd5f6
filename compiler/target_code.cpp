#include "compiler/target_code.h"

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "compiler/compare_code.h"
#include "compiler/timer_code.h"
#include "elements/arithmetic.h"
#include "elements/compare.h"
#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/lists.h"
#include "elements/move.h"
#include "elements/plc.h"
#include "elements/target.h"
#include "elements/timers.h"
#include "text/case_map.h"
#include "text/number.h"
#include "vm/vm_compiler.h"

namespace {

class TargetCode {
 public:
  TargetCode(VM_COMPILER& vmc, const TargetCodeOptions& options) : vmc_(vmc), options_(options) {}

  void Project(const PLC& plc) {
    // A file without a header line has no target; its part of the listing is left out.
    if (const ELEM_TARGET* target = plc.SelectedTarget()) Target(*target);
    vmc_.vmSetBit(vmc_.MasterRelay(), "master relay");
    // Resets and down counters need the program's counters: one walk, for those alone.
    if (plc.HoldsResetOrDownCounter()) {
      for (const ELEM* rung : plc.Program().items) Collect(*rung);
      CompileDownCounterPresets(vmc_, downCounters_);
    }
    for (const ELEM* rung : plc.Program().items) {
      if (vmc_.onRungStart) vmc_.onRungStart();
      Element(*rung, vmc_.MasterRelay());
    }
  }

 private:
  void Target(const ELEM_TARGET& target) {
    vmc_.Comment({"Target : ", target.micro});
    for (const ELEM* entry : target.io_list->items) entry->vmCompile2(vmc_, vmc_.MasterRelay());
  }

  // One element on the rung state `state`; every kind is handled here, so that a new one
  // does not build until it is.
  void Element(const ELEM& element, const Symbol& state) {
    switch (element.kind()) {
      case Kind::kRung:
        NestedRung(static_cast<const ELEM_LIST&>(element), state);
        return;
      case Kind::kSeries:
        if (!options_.parallelAsOr) return NestedRung(static_cast<const ELEM_LIST&>(element), state);
        return Series(static_cast<const ELEM_LIST&>(element), state);
      case Kind::kParallel:
        if (!options_.parallelAsOr) return NestedRung(static_cast<const ELEM_LIST&>(element), state);
        return Parallel(static_cast<const ELEM_LIST&>(element), state);
      case Kind::kContacts: case Kind::kCoil:
        return element.vmCompile2(vmc_, state);
      case Kind::kMove:
        return Move(static_cast<const ELEM_MOVE&>(element), state);
      case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
      case Kind::kNeq:
        return CompileCompare(vmc_, static_cast<const ELEM_COMPARE&>(element), state);
      case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod:
        return Math(static_cast<const ELEM_MATH&>(element), state);
      case Kind::kComment:
        return vmc_.Comment(static_cast<const ELEM_COMMENT&>(element).Text());
      case Kind::kRto:
        return CompileRto(vmc_, static_cast<const ELEM_TIMER&>(element), state);
      case Kind::kTon:
        return CompileTon(vmc_, static_cast<const ELEM_TIMER&>(element), state);
      case Kind::kTof:
        return CompileTof(vmc_, static_cast<const ELEM_TIMER&>(element), state);
      case Kind::kCtc:
        return CompileCounter(vmc_, static_cast<const ELEM_CTC&>(element), state);
      case Kind::kCtu:
        return CompileCtu(vmc_, static_cast<const ELEM_PRESET_COUNTER&>(element), state);
      case Kind::kCtd:
        return CompileCtd(vmc_, static_cast<const ELEM_PRESET_COUNTER&>(element), state);
      case Kind::kTp:
        return CompileTp(vmc_, static_cast<const ELEM_TP&>(element), state);
      case Kind::kRes: {
        const auto& reset = static_cast<const ELEM_RES&>(element);
        return CompileReset(vmc_, reset, CountersNamed(reset.Name()), state);
      }
      case Kind::kOpen: case Kind::kShort: case Kind::kOneShotRising: case Kind::kOneShotFalling:
        return element.vmCompile2(vmc_, state);
      // Never in a rung: what the console run makes of them (the base version's complaint).
      case Kind::kTimer: case Kind::kProgram: case Kind::kList: case Kind::kTargetList:
      case Kind::kTarget: case Kind::kIoList: case Kind::kIo: case Kind::kInput:
      case Kind::kOutput: case Kind::kRelay:
        return element.vmCompile2(vmc_, state);
    }
  }

  // The timers and counters of the rungs by the case key of their names, and the down
  // counters in program order.
  void Collect(const ELEM& element) {
    switch (element.kind()) {
      case Kind::kRung: case Kind::kSeries: case Kind::kParallel:
        for (const ELEM* item : static_cast<const ELEM_LIST&>(element).items) Collect(*item);
        return;
      case Kind::kTon: case Kind::kTof: case Kind::kRto: case Kind::kTp:
        counters_[CaseKey(static_cast<const ELEM_TIMER&>(element).name)].push_back(&element);
        return;
      case Kind::kCtc:
        counters_[CaseKey(static_cast<const ELEM_CTC&>(element).Name())].push_back(&element);
        return;
      case Kind::kCtd:
        downCounters_.push_back(static_cast<const ELEM_PRESET_COUNTER*>(&element));
        [[fallthrough]];
      case Kind::kCtu:
        counters_[CaseKey(static_cast<const ELEM_PRESET_COUNTER&>(element).Name())].push_back(&element);
        return;
      case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kContacts:
      case Kind::kCoil: case Kind::kTimer: case Kind::kOneShotRising: case Kind::kOneShotFalling:
      case Kind::kMove: case Kind::kEqu: case Kind::kRes: case Kind::kProgram: case Kind::kList:
      case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq: case Kind::kNeq:
      case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod:
      case Kind::kTargetList: case Kind::kTarget: case Kind::kIoList: case Kind::kIo:
      case Kind::kInput: case Kind::kOutput: case Kind::kRelay:
        return;
    }
  }

  static std::string CaseKey(std::string_view name) {
    std::string key;
    AppendCaseKey(name, key);
    return key;
  }

  std::span<const ELEM* const> CountersNamed(std::string_view name) const {
    const auto found = counters_.find(CaseKey(name));
    if (found == counters_.end()) return {};
    return found->second;
  }

  // One element of a block, then the hook that marks where its code ends.
  void Child(const ELEM& child, const Symbol& state) {
    Element(child, state);
    if (vmc_.onElementEnd) vmc_.onElementEnd(child, state);
  }

  // A rung, or a block compiled as one: the state it receives copied into "$rung_top".
  void NestedRung(const ELEM_LIST& rung, const Symbol& state) {
    vmc_.Comment("= RUNG =");
    vmc_.vmGetBit(state);
    vmc_.vmPutBit(vmc_.RungTop());
    for (const ELEM* item : rung.items) Child(*item, vmc_.RungTop());
  }

  void Series(const ELEM_LIST& series, const Symbol& state) {
    // No copy into "$rung_top": the state received may be an enclosing branch's own bit.
    vmc_.Comment("SERIES");
    for (const ELEM* item : series.items) Child(*item, state);
    vmc_.Comment("END SERIES");
  }

  void Parallel(const ELEM_LIST& parallel, const Symbol& state) {
    // Rows of the bits table never move, so the name stays valid while branches are added.
    const std::string_view name = vmc_.BitName(state);
    vmc_.Comment({"PARALLEL on ", name});
    // Each branch runs on a bit of its own, so the block's state keeps its entry value for
    // the next branch.
    std::vector<const Symbol*> branches;
    branches.reserve(parallel.items.size());
    for (const ELEM* item : parallel.items) {
      const Symbol& branch = vmc_.NewOneShotBit(vmc_.Branches());
      branches.push_back(&branch);
      vmc_.Comment({"branch on ", vmc_.BitName(branch)});
      vmc_.vmGetBit(state);
      vmc_.vmPutBit(branch);
      Child(*item, branch);
    }
    vmc_.Comment({"END PARALLEL: ", name, " set when a branch is powered"});
    vmc_.vmClearBit(state);
    for (const Symbol* branch : branches) {
      vmc_.vmSkipIfBitClear(*branch);
      vmc_.vmSetBit(state);
    }
  }

  void Move(const ELEM_MOVE& move, const Symbol& state) {
    // A number as destination is an error of the static checks, so no listing is written.
    if (!IsNumber(move.Dest())) move.vmCompile2(vmc_, state);
  }

  void Math(const ELEM_MATH& math, const Symbol& state) {
    // As for the move: a number as destination is an error of the static checks.
    if (!IsNumber(math.Dest())) CompileMath(vmc_, math, state);
  }

  VM_COMPILER& vmc_;
  const TargetCodeOptions& options_;
  std::unordered_map<std::string, std::vector<const ELEM*>> counters_;
  std::vector<const ELEM_PRESET_COUNTER*> downCounters_;
};

}  // namespace

void CompileTargetCode(VM_COMPILER& vmc, const PLC& plc, const TargetCodeOptions& options) {
  TargetCode(vmc, options).Project(plc);
}
