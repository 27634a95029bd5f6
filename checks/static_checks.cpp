#include "checks/static_checks.h"

#include <algorithm>
#include <climits>
#include <string>

#include "checks/name_uses.h"
#include "elements/arithmetic.h"
#include "elements/compare.h"
#include "elements/counter.h"
#include "elements/move.h"
#include "elements/plc.h"
#include "elements/target.h"
#include "elements/timers.h"
#include "io/diagnostic_rules.h"
#include "text/number.h"
#include "text/spelling.h"

namespace {

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text).push_back('"');
  return quoted;
}

// Names are many and short: a hint is only worth giving for one letter off. Each hint looks at
// every name, so only the first few unset names get one and a file of many stays linear.
constexpr int kNameEdits = 1;
constexpr int kMaxHints = 20;

class Checker {
 public:
  Checker(const PLC& plc, const ProgramNames& names) : plc_(plc), names_(names) {}

  void CheckOperands() {
    for (const ELEM* leaf : names_.Leaves()) {
      switch (leaf->kind()) {
        case Kind::kMove: {
          const auto* move = static_cast<const ELEM_MOVE*>(leaf);
          CheckDestination(*leaf, move->Dest());
          CheckValue(*leaf, move->Src(), 2, "source");
          break;
        }
        case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
        case Kind::kNeq: {
          const auto* compare = static_cast<const ELEM_COMPARE*>(leaf);
          CheckValue(*leaf, compare->Op1(), 1, "first operand");
          CheckValue(*leaf, compare->Op2(), 2, "second operand");
          break;
        }
        case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod: {
          const auto* math = static_cast<const ELEM_MATH*>(leaf);
          CheckDestination(*leaf, math->Dest());
          CheckValue(*leaf, math->Op1(), 2, "first operand");
          CheckValue(*leaf, math->Op2(), 3, "second operand");
          break;
        }
        case Kind::kRes:
          CheckResetName(static_cast<const ELEM_RES&>(*leaf));
          break;
        case Kind::kRto: case Kind::kTon: case Kind::kTof: case Kind::kTp:
          CheckCountable(static_cast<const ELEM_TIMER&>(*leaf));
          break;
        case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kContacts:
        case Kind::kCoil: case Kind::kTimer: case Kind::kCtc: case Kind::kCtu: case Kind::kCtd:
        case Kind::kOneShotRising: case Kind::kOneShotFalling:
        case Kind::kSeries: case Kind::kParallel: case Kind::kProgram: case Kind::kRung:
        case Kind::kList: case Kind::kTargetList: case Kind::kTarget: case Kind::kIoList:
        case Kind::kIo: case Kind::kInput: case Kind::kOutput: case Kind::kRelay:
          break;  // no operands, or names the checks of names look at
      }
    }
  }

  // A reset acts on the timers and counters of its name, so it needs one.
  void CheckResetName(const ELEM_RES& reset) {
    const NameRecord* record = names_.Find(reset.Name());
    const bool counts = record != nullptr &&
                        std::any_of(record->uses.begin(), record->uses.end(), [](const NameUse& use) {
                          return use.kind == NameUseKind::kTimer || use.kind == NameUseKind::kCounter;
                        });
    if (counts) return;
    Find(Diagnostic::Severity::kError, rule::kOperand, reset, 1,
         "RES " + Quoted(reset.Name()) + " names no timer or counter of the program");
  }

  // A timer's count is a 32-bit variable: a period it cannot count to is never reached. The
  // retentive timer counts one scan past its period.
  void CheckCountable(const ELEM_TIMER& timer) {
    const int64_t period = timer.ExactPeriod();
    const int64_t most = timer.kind() == Kind::kRto ? INT32_MAX - 1 : INT32_MAX;
    if (period <= most) return;
    Find(Diagnostic::Severity::kError, rule::kOperand, timer, 2,
         "delay " + DelayText(timer) + " is " + std::to_string(period) + " cycles of " +
             std::to_string(plc_.CycleTime()) + " microseconds; the 32-bit count of " +
             std::string(timer.Marker()) + " reaches a period of at most " +
             std::to_string(most) + " cycles, so the delay would never pass");
  }

  // The delay as written, with its microseconds when it was written as a time.
  static std::string DelayText(const ELEM_TIMER& timer) {
    const std::string micros = std::to_string(timer.delay);
    if (timer.delayText.empty()) return micros;
    return std::string(timer.delayText) + " (" + micros + " microseconds)";
  }

  void CheckWarnings() {
    for (const NameRecord& name : names_.Names()) {
      CheckUnset(name);
      CheckDrivers(name);
      CheckCoilsOnInput(name);
      CheckBitAndVariable(name);
      CheckSharedTimer(name);
    }
    for (const ELEM* leaf : names_.Leaves()) CheckLeaf(*leaf);
  }

  std::vector<Diagnostic> Take() {
    std::stable_sort(found_.begin(), found_.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    return std::move(found_);
  }

 private:
  // The warnings of one element's own fields.
  void CheckLeaf(const ELEM& leaf) {
    switch (leaf.kind()) {
      case Kind::kTimer: case Kind::kRto: case Kind::kTon: case Kind::kTof: case Kind::kTp:
        CheckDelay(static_cast<const ELEM_TIMER&>(leaf));
        return;
      case Kind::kCtc:
        CheckLimit(static_cast<const ELEM_CTC&>(leaf));
        return;
      case Kind::kCtu: case Kind::kCtd: case Kind::kRes:
        return;  // a reset's name is an operand check
      case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
      case Kind::kNeq:
        CheckCompare(static_cast<const ELEM_COMPARE&>(leaf));
        return;
      case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod:
        CheckDivisor(static_cast<const ELEM_MATH&>(leaf));
        return;
      case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kContacts:
      case Kind::kCoil: case Kind::kOneShotRising: case Kind::kOneShotFalling: case Kind::kMove:
      case Kind::kSeries: case Kind::kParallel: case Kind::kProgram:
      case Kind::kRung: case Kind::kList: case Kind::kTargetList: case Kind::kTarget:
      case Kind::kIoList: case Kind::kIo: case Kind::kInput: case Kind::kOutput: case Kind::kRelay:
        return;  // nothing of its own to check
    }
  }

  Diagnostic& Find(Diagnostic::Severity severity, std::string_view rule, const ELEM& at,
                   int32_t field, std::string reason) {
    Diagnostic& found = found_.emplace_back();
    found.severity = severity;
    found.rule = rule;
    found.line = at.sourceLine;
    found.column = at.sourceColumn;
    found.field = field;
    found.reason = std::move(reason);
    return found;
  }
  Diagnostic& Warn(std::string_view rule, const NameUse& use, std::string reason) {
    return Find(Diagnostic::Severity::kWarning, rule, *use.element, use.field, std::move(reason));
  }
  static void Note(Diagnostic& found, const NameUse& use, std::string reason) {
    found.notes.push_back({use.line, use.column, std::move(reason), {}, use.field});
  }
  bool HasIoList() const {
    const ELEM_TARGET* target = plc_.SelectedTarget();
    return target != nullptr && !target->io_list->items.empty();
  }
  static const NameUse* FirstUse(const NameRecord& name, bool (*matches)(NameUseKind)) {
    for (const NameUse& use : name.uses) {
      if (matches(use.kind)) return &use;
    }
    return nullptr;
  }

  // A contact on a name nothing sets; names that are set and spelt alike are offered. A
  // program without an I/O list takes the names that begin with X as its inputs, as the
  // entries of a 0.1 I/O list are told by that letter.
  void CheckUnset(const NameRecord& name) {
    if (FirstUse(name, SetsName) != nullptr) return;
    // A name also used as a variable is bit-and-variable's finding.
    if (FirstUse(name, [](NameUseKind kind) { return !IsBitUse(kind); }) != nullptr) return;
    if (!HasIoList() && name.spelling.starts_with('X')) return;
    const NameUse* contact =
        FirstUse(name, [](NameUseKind kind) { return kind == NameUseKind::kContact; });
    if (contact == nullptr) return;
    std::string hint;
    if (hintsGiven_ < kMaxHints) {
      ++hintsGiven_;
      hint = DidYouMean(name.spelling, SetNames(), kNameEdits);
    }
    Warn(rule::kUnsetContact, *contact,
         "contact on " + Quoted(name.spelling) + ", which no coil, input or move sets" + hint);
  }

  // The names something sets, gathered once.
  const std::vector<std::string_view>& SetNames() {
    if (setNames_.empty()) {
      for (const NameRecord& other : names_.Names()) {
        if (FirstUse(other, SetsName) != nullptr) setNames_.push_back(other.spelling);
      }
    }
    return setNames_;
  }

  // A coil that writes on every pass, in a rung other than another coil of the same name.
  void CheckDrivers(const NameRecord& name) {
    const NameUse* always = nullptr;
    const NameUse* other = nullptr;
    for (const NameUse& use : name.uses) {
      if (use.kind != NameUseKind::kCoil) continue;
      always = &use;
      break;
    }
    if (always == nullptr) return;
    for (const NameUse& use : name.uses) {
      const bool coil = use.kind == NameUseKind::kCoil || use.kind == NameUseKind::kSetCoil ||
                        use.kind == NameUseKind::kResetCoil;
      if (coil && use.rung != always->rung) {
        other = &use;
        break;
      }
    }
    if (other == nullptr) return;
    const NameUse& first = other->rung < always->rung ? *other : *always;
    const NameUse& second = other->rung < always->rung ? *always : *other;
    Diagnostic& found = Warn(rule::kDuplicateCoil, second,
                             "coil " + Quoted(name.spelling) +
                                 " is also driven in another rung; the later rung decides its value");
    Note(found, first, "first driven here");
  }

  void CheckCoilsOnInput(const NameRecord& name) {
    const NameUse* input =
        FirstUse(name, [](NameUseKind kind) { return kind == NameUseKind::kInput; });
    if (input == nullptr) return;
    for (const NameUse& use : name.uses) {
      if (use.kind != NameUseKind::kCoil && use.kind != NameUseKind::kSetCoil &&
          use.kind != NameUseKind::kResetCoil) {
        continue;
      }
      Diagnostic& found = Warn(rule::kCoilOnInput, use,
                               "coil on " + Quoted(name.spelling) +
                                   ", an input of the I/O list; the input overwrites it");
      Note(found, *input, "declared as an input here");
    }
  }

  void CheckBitAndVariable(const NameRecord& name) {
    const NameUse* bit = FirstUse(name, IsBitUse);
    const NameUse* variable = FirstUse(name, [](NameUseKind kind) { return !IsBitUse(kind); });
    if (bit == nullptr || variable == nullptr) return;
    const bool bitFirst = bit->line <= variable->line;
    const NameUse& later = bitFirst ? *variable : *bit;
    Diagnostic& found = Warn(rule::kBitAndVariable, later,
                             Quoted(name.spelling) + " is used here as a " +
                                 (bitFirst ? "variable" : "bit") + " and elsewhere as a " +
                                 (bitFirst ? "bit" : "variable") + "; the two are not the same storage");
    Note(found, bitFirst ? *bit : *variable, std::string("used as a ") + (bitFirst ? "bit" : "variable") + " here");
  }

  // Two timers or counters on one name share one count: each writes it on every pass, so
  // the unpowered one clears (or holds) what the powered one counts.
  void CheckSharedTimer(const NameRecord& name) {
    const auto counts = [](NameUseKind kind) {
      return kind == NameUseKind::kTimer || kind == NameUseKind::kCounter;
    };
    const NameUse* first = FirstUse(name, counts);
    if (first == nullptr) return;
    for (const NameUse& use : name.uses) {
      if (&use == first || !counts(use.kind)) continue;
      const char* what = use.kind == NameUseKind::kTimer ? "timer " : "counter ";
      Diagnostic& found = Warn(rule::kDuplicateTimer, use,
                               what + Quoted(name.spelling) +
                                   " is also used by another element; both write its count on "
                                   "every scan, so neither counts alone");
      Note(found, *first, "also used here");
    }
  }

  void CheckDelay(const ELEM_TIMER& timer) {
    const int32_t cycle = plc_.CycleTime();
    const std::string delay = DelayText(timer);
    if (timer.delay < 0) {
      Find(Diagnostic::Severity::kWarning, rule::kTimerDelay, timer, 2,
           "delay " + delay + " is negative; the timer does not delay");
      return;
    }
    if (timer.delay % cycle == 0) return;
    const int64_t period = timer.ExactPeriod();
    const std::string cycleText = std::to_string(cycle);
    if (period == 0) {
      Find(Diagnostic::Severity::kWarning, rule::kTimerDelay, timer, 2,
           "delay " + delay + " is shorter than one cycle (" + cycleText +
               "); it is truncated to 0 cycles, so the timer does not delay");
      return;
    }
    Find(Diagnostic::Severity::kWarning, rule::kTimerDelay, timer, 2,
         "delay " + delay + " is not a multiple of the cycle time (" + cycleText +
             "); it is truncated to " + std::to_string(period * cycle) +
             " (" + std::to_string(period) + (period == 1 ? " cycle)" : " cycles)"));
  }

  // The machine takes an operand that begins as a number for a number, and refuses one that
  // is none (out of the 32-bit range, "1e3") or empty: the listing would not load.
  void CheckDestination(const ELEM& leaf, std::string_view dest) {
    if (!dest.empty() && !BeginsAsNumber(dest)) return;  // a number begins as one too
    const std::string needs = std::string(leaf.Marker()) + " needs a variable as destination, found ";
    if (IsNumber(dest)) {
      Find(Diagnostic::Severity::kError, rule::kOperand, leaf, 1, needs + "the number " + Quoted(dest));
    } else if (dest.empty()) {
      Find(Diagnostic::Severity::kError, rule::kOperand, leaf, 1, needs + "nothing");
    } else if (BeginsAsNumber(dest)) {
      Find(Diagnostic::Severity::kError, rule::kOperand, leaf, 1,
           needs + Quoted(dest) + ", which begins as a number and so cannot name one");
    }
  }

  void CheckValue(const ELEM& leaf, std::string_view operand, int32_t field, std::string_view what) {
    if (IsNumber(operand)) return;
    const std::string marker(leaf.Marker());
    if (operand.empty()) {
      Find(Diagnostic::Severity::kError, rule::kOperand, leaf, field,
           marker + " needs a variable or a number as its " + std::string(what) + ", found nothing");
    } else if (BeginsAsNumber(operand)) {
      Find(Diagnostic::Severity::kError, rule::kOperand, leaf, field,
           marker + " " + std::string(what) + " " + Quoted(operand) +
               " is neither a 32-bit number nor a variable's name, which cannot begin as a number");
    }
  }

  void CheckCompare(const ELEM_COMPARE& compare) {
    const std::optional<int32_t> first = ParseNumber(compare.Op1());
    const std::optional<int32_t> second = ParseNumber(compare.Op2());
    if (!first || !second) return;
    const bool holds = Holds(compare.Passes(), *first, *second);
    Find(Diagnostic::Severity::kWarning, rule::kConstantCompare, compare, 1,
         std::string(compare.Marker()) + " compares two numbers, " + std::to_string(*first) + " " +
             std::string(RelationText(compare.Passes())) + " " + std::to_string(*second) +
             ", which is always " + (holds ? "true: the power always passes" : "false: no power passes"));
  }

  static bool Holds(Condition condition, int64_t a, int64_t b) {
    switch (condition) {
      case Condition::kEqual: return a == b;
      case Condition::kNotEqual: return a != b;
      case Condition::kGreater: return a > b;
      case Condition::kGreaterOrEqual: return a >= b;
      case Condition::kLess: return a < b;
      case Condition::kLessOrEqual: return a <= b;
    }
    return false;
  }

  void CheckDivisor(const ELEM_MATH& math) {
    if (!math.Divides() || ParseNumber(math.Op2()) != 0) return;
    Find(Diagnostic::Severity::kWarning, rule::kDivideByZero, math, 3,
         std::string(math.Marker()) + " divides by 0, so " + Quoted(math.Dest()) +
             " is never written");
  }

  void CheckLimit(const ELEM_CTC& counter) {
    if (counter.Max() >= 1) return;
    Find(Diagnostic::Severity::kWarning, rule::kCounterLimit, counter, 2,
         "counter limit " + std::to_string(counter.Max()) + " is below 1; " +
             Quoted(counter.Name()) + " stays at 0");
  }

  const PLC& plc_;
  const ProgramNames& names_;
  std::vector<Diagnostic> found_;
  std::vector<std::string_view> setNames_;
  int hintsGiven_ = 0;
};

}  // namespace

std::vector<Diagnostic> CheckProgram(const PLC& plc, const ProgramNames& names, bool readingFailed) {
  Checker checker(plc, names);
  checker.CheckOperands();
  if (!readingFailed) checker.CheckWarnings();
  return checker.Take();
}
