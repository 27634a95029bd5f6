#include "checks/static_checks.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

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

// Names are many and short: a hint is only worth giving for one letter off. A hint may still
// read many names (all of one length and first letter), so only the first few unset names get
// one and a file of many stays linear.
constexpr int kNameEdits = 1;
constexpr int kMaxHints = 20;

// What a finding says; its words are made from this, the name and the places when it is shown.
enum class Message : uint8_t {
  kDestination,  // an operand error, all made from the element and the field
  kValue,
  kUnsetContact,
  kUnsetContactHinted,  // one of the first few, which offer a name spelt alike
  kDuplicateCoil,
  kCoilOnInput,
  kBitThenVariable,  // used as a bit first, here as a variable
  kVariableThenBit,
  kDuplicateTimer,
  kDuplicateCounter,
  kNegativeDelay,
  kDelayBelowCycle,
  kDelayTruncated,
  kCounterLimit,
  kConstantCompare,
  kDivideByZero,
  kResetNamesNothing,  // an operand error too
  kUncountableDelay,   // an operand error too
};

// The operand in field `field` of a move, compare or arithmetic element's line, and what its
// messages call it.
std::string_view OperandAt(const ELEM& leaf, uint8_t field) {
  switch (leaf.kind()) {
    case Kind::kMove: {
      const auto& move = static_cast<const ELEM_MOVE&>(leaf);
      return field == 1 ? move.Dest() : move.Src();
    }
    case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod: {
      const auto& math = static_cast<const ELEM_MATH&>(leaf);
      return field == 1 ? math.Dest() : field == 2 ? math.Op1() : math.Op2();
    }
    case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
    case Kind::kNeq: {
      const auto& compare = static_cast<const ELEM_COMPARE&>(leaf);
      return field == 1 ? compare.Op1() : compare.Op2();
    }
    case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kContacts:
    case Kind::kCoil: case Kind::kTimer: case Kind::kRto: case Kind::kTon: case Kind::kTof:
    case Kind::kCtc: case Kind::kOneShotRising: case Kind::kOneShotFalling:
    case Kind::kSeries: case Kind::kParallel: case Kind::kProgram: case Kind::kRung:
    case Kind::kList: case Kind::kTargetList: case Kind::kTarget: case Kind::kIoList:
    case Kind::kIo: case Kind::kInput: case Kind::kOutput: case Kind::kRelay: case Kind::kTp:
    case Kind::kCtu: case Kind::kCtd: case Kind::kRes:
      break;  // no operands
  }
  return {};
}

std::string_view OperandRole(const ELEM& leaf, uint8_t field) {
  if (leaf.kind() == Kind::kMove) return "source";
  const bool compare = leaf.kind() != Kind::kAdd && leaf.kind() != Kind::kSub &&
                       leaf.kind() != Kind::kMul && leaf.kind() != Kind::kDiv &&
                       leaf.kind() != Kind::kMod;
  return field == (compare ? 1 : 2) ? "first operand" : "second operand";
}

// The delay as written, with its microseconds when it was written as a time.
std::string DelayText(const ELEM_TIMER& timer) {
  const std::string micros = std::to_string(timer.delay);
  if (timer.delayText.empty()) return micros;
  return std::string(timer.delayText) + " (" + micros + " microseconds)";
}

// A timer's count is a 32-bit variable; the retentive timer counts one scan past its period.
int64_t MostPeriod(const ELEM_TIMER& timer) {
  return timer.kind() == Kind::kRto ? INT32_MAX - 1 : INT32_MAX;
}

bool Holds(Condition condition, int64_t a, int64_t b) {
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

// A finding until it is shown: 32 bytes, where its Diagnostic with its words is hundreds.
struct Found {
  const ELEM* at;          // where it is: its line and column
  const NameRecord* name;  // the name it is about; null for an element's own fields
  const NameUse* note;     // the other place it names; null for none
  Message message;
  uint8_t field;           // of `at`'s line, as Diagnostic::field
};

class Checker : public DeferredFindings {
 public:
  Checker(const PLC& plc, const ProgramNames* names,
          const std::function<bool(std::string_view rule)>& shown)
      : plc_(plc), names_(names) {
    unset_ = shown(rule::kUnsetContact);
    duplicateCoil_ = shown(rule::kDuplicateCoil);
    coilOnInput_ = shown(rule::kCoilOnInput);
    bitAndVariable_ = shown(rule::kBitAndVariable);
    duplicateTimer_ = shown(rule::kDuplicateTimer);
    timerDelay_ = shown(rule::kTimerDelay);
    counterLimit_ = shown(rule::kCounterLimit);
    constantCompare_ = shown(rule::kConstantCompare);
    divideByZero_ = shown(rule::kDivideByZero);
  }

  void CheckOperands() {
    ForEachLeaf(plc_, [this](const ELEM& leaf) {
      switch (leaf.kind()) {
        case Kind::kMove:
          CheckDestination(leaf, static_cast<const ELEM_MOVE&>(leaf).Dest());
          CheckValue(leaf, 2);
          break;
        case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
        case Kind::kNeq:
          CheckValue(leaf, 1);
          CheckValue(leaf, 2);
          break;
        case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod:
          CheckDestination(leaf, static_cast<const ELEM_MATH&>(leaf).Dest());
          CheckValue(leaf, 2);
          CheckValue(leaf, 3);
          break;
        case Kind::kRes:
          CheckResetName(static_cast<const ELEM_RES&>(leaf));
          break;
        case Kind::kRto: case Kind::kTon: case Kind::kTof: case Kind::kTp:
          CheckCountable(static_cast<const ELEM_TIMER&>(leaf));
          break;
        case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kContacts:
        case Kind::kCoil: case Kind::kTimer: case Kind::kCtc: case Kind::kCtu: case Kind::kCtd:
        case Kind::kOneShotRising: case Kind::kOneShotFalling:
        case Kind::kSeries: case Kind::kParallel: case Kind::kProgram: case Kind::kRung:
        case Kind::kList: case Kind::kTargetList: case Kind::kTarget: case Kind::kIoList:
        case Kind::kIo: case Kind::kInput: case Kind::kOutput: case Kind::kRelay:
          break;  // no operands, or names the checks of names look at
      }
    });
  }

  // A reset acts on the timers and counters of its name, so it needs one.
  void CheckResetName(const ELEM_RES& reset) {
    const NameRecord* record = names_->Find(reset.Name());
    const bool counts = record != nullptr &&
                        std::any_of(record->uses.begin(), record->uses.end(), [](const NameUse& use) {
                          return use.kind == NameUseKind::kTimer || use.kind == NameUseKind::kCounter;
                        });
    if (counts) return;
    found_.push_back({&reset, nullptr, nullptr, Message::kResetNamesNothing, 1});
  }

  // A timer's count is a 32-bit variable: a period it cannot count to is never reached. The
  // retentive timer counts one scan past its period.
  void CheckCountable(const ELEM_TIMER& timer) {
    if (timer.ExactPeriod() <= MostPeriod(timer)) return;
    found_.push_back({&timer, nullptr, nullptr, Message::kUncountableDelay, 2});
  }


  void CheckWarnings() {
    for (const NameRecord& name : names_ != nullptr ? names_->Names() : kNoNames) {
      if (unset_) CheckUnset(name);
      if (duplicateCoil_) CheckDrivers(name);
      if (coilOnInput_) CheckCoilsOnInput(name);
      if (bitAndVariable_) CheckBitAndVariable(name);
      if (duplicateTimer_) CheckSharedTimer(name);
    }
    if (!timerDelay_ && !counterLimit_ && !constantCompare_ && !divideByZero_) return;
    ForEachLeaf(plc_, [this](const ELEM& leaf) { CheckLeaf(leaf); });
  }

  size_t Count() const override { return found_.size(); }
  int64_t LineOf(size_t index) const override { return found_[index].at->sourceLine; }
  void LinesOf(size_t index, std::vector<int64_t>& into) const override {
    into.push_back(found_[index].at->sourceLine);
    if (found_[index].note != nullptr) into.push_back(found_[index].note->Line());
  }
  bool IsError(size_t index) const override {
    const Message message = found_[index].message;
    return message == Message::kDestination || message == Message::kValue ||
           message == Message::kResetNamesNothing || message == Message::kUncountableDelay;
  }
  Diagnostic Make(size_t index) const override;

 private:
  // The warnings of one element's own fields.
  void CheckLeaf(const ELEM& leaf) {
    switch (leaf.kind()) {
      case Kind::kTimer: case Kind::kRto: case Kind::kTon: case Kind::kTof: case Kind::kTp:
        if (timerDelay_) CheckDelay(static_cast<const ELEM_TIMER&>(leaf));
        return;
      case Kind::kCtc:
        if (counterLimit_ && static_cast<const ELEM_CTC&>(leaf).Max() < 1) {
          found_.push_back({&leaf, nullptr, nullptr, Message::kCounterLimit, 2});
        }
        return;
      case Kind::kCtu: case Kind::kCtd: case Kind::kRes:
        return;  // a reset's name is an operand check
      case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
      case Kind::kNeq: {
        const auto& compare = static_cast<const ELEM_COMPARE&>(leaf);
        if (constantCompare_ && ParseNumber(compare.Op1()) && ParseNumber(compare.Op2())) {
          found_.push_back({&leaf, nullptr, nullptr, Message::kConstantCompare, 1});
        }
        return;
      }
      case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod: {
        const auto& math = static_cast<const ELEM_MATH&>(leaf);
        if (divideByZero_ && math.Divides() && ParseNumber(math.Op2()) == 0) {
          found_.push_back({&leaf, nullptr, nullptr, Message::kDivideByZero, 3});
        }
        return;
      }
      case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kContacts:
      case Kind::kCoil: case Kind::kOneShotRising: case Kind::kOneShotFalling: case Kind::kMove:
      case Kind::kSeries: case Kind::kParallel: case Kind::kProgram:
      case Kind::kRung: case Kind::kList: case Kind::kTargetList: case Kind::kTarget:
      case Kind::kIoList: case Kind::kIo: case Kind::kInput: case Kind::kOutput: case Kind::kRelay:
        return;  // nothing of its own to check
    }
  }

  // The machine takes an operand that begins as a number for a number, and refuses one that
  // is none (out of the 32-bit range, "1e3") or empty: the listing would not load.
  void CheckDestination(const ELEM& leaf, std::string_view dest) {
    if (!dest.empty() && !BeginsAsNumber(dest)) return;  // a number begins as one too
    found_.push_back({&leaf, nullptr, nullptr, Message::kDestination, 1});
  }
  void CheckValue(const ELEM& leaf, uint8_t field) {
    const std::string_view operand = OperandAt(leaf, field);
    if (IsNumber(operand) || (!operand.empty() && !BeginsAsNumber(operand))) return;
    found_.push_back({&leaf, nullptr, nullptr, Message::kValue, field});
  }

  void Warn(Message message, const NameRecord& name, const NameUse& use,
            const NameUse* note = nullptr) {
    found_.push_back({use.element, &name, note, message, use.field});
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
    Message message = Message::kUnsetContact;
    if (hintsGiven_ < kMaxHints) {
      ++hintsGiven_;
      message = Message::kUnsetContactHinted;
      GatherSetNames();
    }
    Warn(message, name, *contact);
  }

  // The names something sets, gathered once, in the order of the names; the hints look them
  // up through an index made when the first hint is shown.
  void GatherSetNames() {
    if (setNamesGathered_) return;
    setNamesGathered_ = true;
    for (const NameRecord& other : names_->Names()) {
      if (FirstUse(other, SetsName) != nullptr) setNames_.push_back(other.spelling);
    }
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
    Warn(Message::kDuplicateCoil, name, second, &first);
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
      Warn(Message::kCoilOnInput, name, use, input);
    }
  }

  void CheckBitAndVariable(const NameRecord& name) {
    const NameUse* bit = FirstUse(name, IsBitUse);
    const NameUse* variable = FirstUse(name, [](NameUseKind kind) { return !IsBitUse(kind); });
    if (bit == nullptr || variable == nullptr) return;
    if (bit->Line() <= variable->Line()) {
      Warn(Message::kBitThenVariable, name, *variable, bit);
    } else {
      Warn(Message::kVariableThenBit, name, *bit, variable);
    }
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
      Warn(use.kind == NameUseKind::kTimer ? Message::kDuplicateTimer : Message::kDuplicateCounter,
           name, use, first);
    }
  }

  void CheckDelay(const ELEM_TIMER& timer) {
    if (timer.delay < 0) {
      found_.push_back({&timer, nullptr, nullptr, Message::kNegativeDelay, 2});
      return;
    }
    if (timer.delay % plc_.CycleTime() == 0) return;
    found_.push_back({&timer, nullptr, nullptr,
                      timer.ExactPeriod() == 0 ? Message::kDelayBelowCycle : Message::kDelayTruncated, 2});
  }

  static inline const std::vector<NameRecord> kNoNames;

  const PLC& plc_;
  const ProgramNames* names_;
  std::vector<Found> found_;
  std::vector<std::string_view> setNames_;
  mutable std::unique_ptr<OneEditSpellings> setSpellings_;  // of setNames_, for the hints
  bool setNamesGathered_ = false;
  int hintsGiven_ = 0;
  bool unset_, duplicateCoil_, coilOnInput_, bitAndVariable_, duplicateTimer_, timerDelay_,
      counterLimit_, constantCompare_, divideByZero_;
};

Diagnostic Checker::Make(size_t index) const {
  const Found& found = found_[index];
  Diagnostic made;
  made.severity = Diagnostic::Severity::kWarning;
  made.line = found.at->sourceLine;
  made.column = found.at->sourceColumn;
  made.field = found.field;
  const auto note = [&](std::string reason) {
    made.notes.push_back({found.note->Line(), found.note->Column(), std::move(reason), {}, found.note->field});
  };
  const std::string name = found.name != nullptr ? Quoted(found.name->spelling) : std::string();
  switch (found.message) {
    case Message::kDestination: {
      made.severity = Diagnostic::Severity::kError;
      made.rule = rule::kOperand;
      const std::string_view dest = OperandAt(*found.at, 1);
      made.reason = std::string(found.at->Marker()) + " needs a variable as destination, found ";
      if (IsNumber(dest)) {
        made.reason += "the number " + Quoted(dest);
      } else if (dest.empty()) {
        made.reason += "nothing";
      } else {
        made.reason += Quoted(dest) + ", which begins as a number and so cannot name one";
      }
      break;
    }
    case Message::kValue: {
      made.severity = Diagnostic::Severity::kError;
      made.rule = rule::kOperand;
      const std::string_view operand = OperandAt(*found.at, found.field);
      const std::string marker(found.at->Marker());
      const std::string what(OperandRole(*found.at, found.field));
      if (operand.empty()) {
        made.reason = marker + " needs a variable or a number as its " + what + ", found nothing";
      } else {
        made.reason = marker + " " + what + " " + Quoted(operand) +
                      " is neither a 32-bit number nor a variable's name, which cannot begin as a number";
      }
      break;
    }
    case Message::kConstantCompare: {
      const auto& compare = static_cast<const ELEM_COMPARE&>(*found.at);
      const int32_t first = *ParseNumber(compare.Op1());
      const int32_t second = *ParseNumber(compare.Op2());
      const bool holds = Holds(compare.Passes(), first, second);
      made.rule = rule::kConstantCompare;
      made.reason = std::string(compare.Marker()) + " compares two numbers, " + std::to_string(first) +
                    " " + std::string(RelationText(compare.Passes())) + " " + std::to_string(second) +
                    ", which is always " +
                    (holds ? "true: the power always passes" : "false: no power passes");
      break;
    }
    case Message::kResetNamesNothing:
      made.severity = Diagnostic::Severity::kError;
      made.rule = rule::kOperand;
      made.reason = "RES " + Quoted(static_cast<const ELEM_RES&>(*found.at).Name()) +
                    " names no timer or counter of the program";
      break;
    case Message::kUncountableDelay: {
      const auto& timer = static_cast<const ELEM_TIMER&>(*found.at);
      made.severity = Diagnostic::Severity::kError;
      made.rule = rule::kOperand;
      made.reason = "delay " + DelayText(timer) + " is " + std::to_string(timer.ExactPeriod()) +
                    " cycles of " + std::to_string(plc_.CycleTime()) +
                    " microseconds; the 32-bit count of " + std::string(timer.Marker()) +
                    " reaches a period of at most " + std::to_string(MostPeriod(timer)) +
                    " cycles, so the delay would never pass";
      break;
    }
    case Message::kDivideByZero: {
      const auto& math = static_cast<const ELEM_MATH&>(*found.at);
      made.rule = rule::kDivideByZero;
      made.reason = std::string(math.Marker()) + " divides by 0, so " + Quoted(math.Dest()) +
                    " is never written";
      break;
    }
    case Message::kUnsetContact:
    case Message::kUnsetContactHinted:
      made.rule = rule::kUnsetContact;
      made.reason = "contact on " + name + ", which no coil, input or move sets";
      if (found.message == Message::kUnsetContactHinted) {
        static_assert(kNameEdits == 1, "the hints' index finds names one edit apart");
        if (setSpellings_ == nullptr) setSpellings_ = std::make_unique<OneEditSpellings>(setNames_);
        made.reason += setSpellings_->DidYouMean(found.name->spelling);
      }
      break;
    case Message::kDuplicateCoil:
      made.rule = rule::kDuplicateCoil;
      made.reason = "coil " + name + " is also driven in another rung; the later rung decides its value";
      note("first driven here");
      break;
    case Message::kCoilOnInput:
      made.rule = rule::kCoilOnInput;
      made.reason = "coil on " + name + ", an input of the I/O list; the input overwrites it";
      note("declared as an input here");
      break;
    case Message::kBitThenVariable:
    case Message::kVariableThenBit: {
      const bool bitFirst = found.message == Message::kBitThenVariable;
      made.rule = rule::kBitAndVariable;
      made.reason = name + " is used here as a " + (bitFirst ? "variable" : "bit") +
                    " and elsewhere as a " + (bitFirst ? "bit" : "variable") +
                    "; the two are not the same storage";
      note(std::string("used as a ") + (bitFirst ? "bit" : "variable") + " here");
      break;
    }
    case Message::kDuplicateTimer:
    case Message::kDuplicateCounter:
      made.rule = rule::kDuplicateTimer;
      made.reason = (found.message == Message::kDuplicateTimer ? "timer " : "counter ") + name +
                    " is also used by another element; both write its count on every scan, so "
                    "neither counts alone";
      note("also used here");
      break;
    case Message::kNegativeDelay:
    case Message::kDelayBelowCycle:
    case Message::kDelayTruncated: {
      const auto& timer = static_cast<const ELEM_TIMER&>(*found.at);
      const std::string delay = DelayText(timer);
      const std::string cycle = std::to_string(plc_.CycleTime());
      made.rule = rule::kTimerDelay;
      if (found.message == Message::kNegativeDelay) {
        made.reason = "delay " + delay + " is negative; the timer does not delay";
      } else if (found.message == Message::kDelayBelowCycle) {
        made.reason = "delay " + delay + " is shorter than one cycle (" + cycle +
                      "); it is truncated to 0 cycles, so the timer does not delay";
      } else {
        const int64_t period = timer.ExactPeriod();
        made.reason = "delay " + delay + " is not a multiple of the cycle time (" + cycle +
                      "); it is truncated to " + std::to_string(period * plc_.CycleTime()) + " (" +
                      std::to_string(period) + (period == 1 ? " cycle)" : " cycles)");
      }
      break;
    }
    case Message::kCounterLimit: {
      const auto& counter = static_cast<const ELEM_CTC&>(*found.at);
      made.rule = rule::kCounterLimit;
      made.reason = "counter limit " + std::to_string(counter.Max()) + " is below 1; " +
                    Quoted(counter.Name()) + " stays at 0";
      break;
    }
  }
  return made;
}

}  // namespace

std::unique_ptr<DeferredFindings> CheckProgram(const PLC& plc, const ProgramNames& names,
                                               bool readingFailed,
                                               const std::function<bool(std::string_view rule)>& shown) {
  auto checker = std::make_unique<Checker>(plc, &names, shown);
  checker->CheckOperands();
  if (!readingFailed) checker->CheckWarnings();
  return checker;
}
