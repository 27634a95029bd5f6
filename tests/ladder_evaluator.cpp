/*
 * Interprets a loaded ladder program directly, one scan at a time, as the reference a compiled
 * listing is compared with. The constructor walks every rung once to fill the name sets and the
 * per-name lists of timers and counters that RES elements act on. Models is a separate static
 * check of whether a program uses only the elements and names the evaluator handles. RunScan feeds
 * power through each rung: Series and Parallel combine what Evaluate returns, Evaluate keeps
 * per-element Memory keyed by address, and bits and 32-bit variables live in maps keyed by
 * upper-cased names.
 */
#include "ladder_evaluator.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <initializer_list>
#include <map>

#include "elements/arithmetic.h"
#include "elements/compare.h"
#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/lists.h"
#include "elements/move.h"
#include "elements/timers.h"

namespace {

// Folds letter case so that "rM", "Rm" and "RM" all become the key "RM" for every map and set
// below.
std::string Key(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// True only for a non-empty name of ASCII letters, digits and underscores; Models rejects any
// other name so that Key's folding cannot change what a name means.
bool Plain(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// A number as the ladder file writes one: an optional sign and decimal digits.
bool IsLiteral(std::string_view text) {
  // A lone "+" or "-" is not a literal; "-7" and "+12" are.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Every name an element writes or reads, with how often timers use it and whether anything
// else does.
struct NameUse {
  // How many timer elements carry this name.
  int timers = 0;
  // Set by counters, MOVE and arithmetic; contacts and coils never set it.
  bool other = false;
};

// Declared ahead because CollectUse recurses into blocks through it.
bool CollectUses(const ELEM_LIST& list, std::map<std::string, NameUse>& variables);

// Adds the names `element` uses; false when it is one the evaluator cannot model.
bool CollectUse(const ELEM& element, std::map<std::string, NameUse>& variables) {
  // Marks each operand that is not a literal as used by a non-timer; a literal such as "5" is
  // skipped, and the first name that is not plain rejects the element.
  const auto operands = [&](std::initializer_list<std::string_view> all) {
    for (const std::string_view operand : all) {
      if (IsLiteral(operand)) continue;
      if (!Plain(operand)) return false;
      variables[Key(operand)].other = true;
    }
    return true;
  };
  switch (element.kind()) {
    // Contacts and coils are checked for a plain name but add no use, so a bit named like a timer
    // does not reject the program.
    case Kind::kContacts: return Plain(static_cast<const ELEM_CONTACTS&>(element).Name());
    case Kind::kCoil: return Plain(static_cast<const ELEM_COIL&>(element).Name());
    case Kind::kTon: case Kind::kTof: case Kind::kRto: case Kind::kTp: {
      const std::string_view name = static_cast<const ELEM_TIMER&>(element).name;
      if (!Plain(name)) return false;
      ++variables[Key(name)].timers;
      return true;
    }
    case Kind::kCtu: case Kind::kCtd: {
      const std::string_view name = static_cast<const ELEM_PRESET_COUNTER&>(element).Name();
      if (!Plain(name)) return false;
      variables[Key(name)].other = true;
      return true;
    }
    case Kind::kRes:
      // A reset names what it resets and adds no use of its own.
      return Plain(static_cast<const ELEM_RES&>(element).Name());
    case Kind::kCtc: {
      const std::string_view name = static_cast<const ELEM_CTC&>(element).Name();
      if (!Plain(name)) return false;
      variables[Key(name)].other = true;
      return true;
    }
    case Kind::kMove: {
      const auto& move = static_cast<const ELEM_MOVE&>(element);
      return operands({move.Dest(), move.Src()});
    }
    case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
    case Kind::kNeq: {
      const auto& compare = static_cast<const ELEM_COMPARE&>(element);
      return operands({compare.Op1(), compare.Op2()});
    }
    case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod: {
      const auto& math = static_cast<const ELEM_MATH&>(element);
      // A literal destination cannot be stored to, so it rejects the element; otherwise all three
      // operands are checked.
      return !IsLiteral(math.Dest()) && operands({math.Dest(), math.Op1(), math.Op2()});
    }
    case Kind::kRung: case Kind::kSeries: case Kind::kParallel:
      return CollectUses(static_cast<const ELEM_LIST&>(element), variables);
    case Kind::kOpen: case Kind::kShort: case Kind::kComment: case Kind::kOneShotRising:
    case Kind::kOneShotFalling:
      return true;
    // These kinds make Models return false; Evaluate throws UnmodelledElement for each of them.
    case Kind::kTimer: case Kind::kProgram: case Kind::kList: case Kind::kTargetList:
    case Kind::kTarget: case Kind::kIoList: case Kind::kIo: case Kind::kInput: case Kind::kOutput:
    case Kind::kRelay:
      return false;
  }
  return false;
}

bool CollectUses(const ELEM_LIST& list, std::map<std::string, NameUse>& variables) {
  for (const ELEM* item : list.items) {
    if (!CollectUse(*item, variables)) return false;
  }
  return true;
}

}  // namespace

// Each rung is walked as a list; only a CTD's variable is given a value here, and every other
// variable stays absent and reads as 0.
LadderEvaluator::LadderEvaluator(const ELEM_PROGRAM& program, int32_t cycle)
    : program_(program), cycle_(cycle) {
  for (const ELEM* rung : program_.items) CollectNames(static_cast<const ELEM_LIST&>(*rung));
}

// Recurses into series and parallel blocks; each set stores a name once, while countersByName_
// keeps every element of that name, so one RES can reset several.
void LadderEvaluator::CollectNames(const ELEM_LIST& list) {
  for (const ELEM* item : list.items) {
    const ELEM& element = *item;
    switch (element.kind()) {
      case Kind::kContacts:
        contactNames_.insert(Key(static_cast<const ELEM_CONTACTS&>(element).Name()));
        break;
      case Kind::kCoil:
        coilNames_.insert(Key(static_cast<const ELEM_COIL&>(element).Name()));
        break;
      case Kind::kCtc: {
        const std::string key = Key(static_cast<const ELEM_CTC&>(element).Name());
        countedNames_.insert(key);
        countersByName_[key].push_back(&element);
        break;
      }
      case Kind::kCtu: case Kind::kCtd: {
        const auto& counter = static_cast<const ELEM_PRESET_COUNTER&>(element);
        const std::string key = Key(counter.Name());
        countedNames_.insert(key);
        countersByName_[key].push_back(&element);
        // A down counter's count is its preset from power-up on.
        if (element.kind() == Kind::kCtd) variables_[key] = counter.Preset();
        break;
      }
      case Kind::kTon: case Kind::kTof: case Kind::kRto: case Kind::kTp:
        // Timers join the reset lists only; their counts live in Memory, not in variables_, so
        // they are not in CountedNames.
        countersByName_[Key(static_cast<const ELEM_TIMER&>(element).name)].push_back(&element);
        break;
      case Kind::kMove: {
        const std::string_view dest = static_cast<const ELEM_MOVE&>(element).Dest();
        if (!IsLiteral(dest)) countedNames_.insert(Key(dest));
        break;
      }
      case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod:
        countedNames_.insert(Key(static_cast<const ELEM_MATH&>(element).Dest()));
        break;
      case Kind::kSeries: case Kind::kParallel:
        CollectNames(static_cast<const ELEM_LIST&>(element));
        break;
      case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kTimer:
      case Kind::kOneShotRising: case Kind::kOneShotFalling: case Kind::kRes:
      case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
      case Kind::kNeq: case Kind::kProgram: case Kind::kRung: case Kind::kList:
      case Kind::kTargetList: case Kind::kTarget: case Kind::kIoList: case Kind::kIo:
      case Kind::kInput: case Kind::kOutput: case Kind::kRelay:
        break;
    }
  }
}

// Fails when any element is unmodelled or a name is not plain, or when a timer's name is shared
// with another timer or with a counter, MOVE or arithmetic use, e.g. a TON named T1 beside a MOVE
// whose destination is T1.
bool LadderEvaluator::Models(const ELEM_PROGRAM& program) {
  std::map<std::string, NameUse> variables;
  if (!CollectUses(program, variables)) return false;
  for (const auto& [name, use] : variables) {
    if (use.timers > 1 || (use.timers == 1 && use.other)) return false;
  }
  return true;
}

void LadderEvaluator::RunScan() {
  // The power each rung returns is dropped; only coil and variable writes and element memories
  // carry into later rungs and scans.
  for (const ELEM* rung : program_.items) Series(static_cast<const ELEM_LIST&>(*rung), true);
}

// A bit that no coil or SetBit has written reads as false.
bool LadderEvaluator::Bit(std::string_view name) const {
  const auto value = bits_.find(Key(name));
  return value != bits_.end() && value->second;
}

void LadderEvaluator::SetBit(std::string_view name, bool value) { bits_[Key(name)] = value; }

int32_t LadderEvaluator::Variable(std::string_view name) const {
  const auto value = variables_.find(Key(name));
  return value == variables_.end() ? 0 : value->second;
}

// A signed decimal literal is converted as written; any other operand is a variable, 0 until
// written.
int32_t LadderEvaluator::ValueOf(std::string_view operand) const {
  if (IsLiteral(operand)) return static_cast<int32_t>(std::stoll(std::string(operand)));
  return Variable(operand);
}

bool LadderEvaluator::Series(const ELEM_LIST& list, bool power) {
  // Each element receives the power left by the one before it, so a series is an AND, and an empty
  // series passes its input unchanged; every result is kept for PowerLeaving.
  for (const ELEM* item : list.items) power = powerLeaving_[item] = Evaluate(*item, power);
  return power;
}

bool LadderEvaluator::Parallel(const ELEM_LIST& list, bool power) {
  // Stays false for a block with no branches, so an empty parallel block passes no power.
  bool any = false;
  // Every branch runs, even after one is found powered: its coils still write.
  for (const ELEM* branch : list.items) any = (powerLeaving_[branch] = Evaluate(*branch, power)) || any;
  return any;
}

bool LadderEvaluator::Evaluate(const ELEM& element, bool power) {
  // Created with its defaults on first use and found by address, so two one-shots or timers of the
  // same name keep separate memories.
  Memory& memory = memory_[&element];
  switch (element.kind()) {
    case Kind::kContacts: {
      const auto& contacts = static_cast<const ELEM_CONTACTS&>(element);
      // A normal contact passes while the bit is set, a negated one while it is clear; != of the
      // two flags gives exactly that.
      return power && (Bit(contacts.Name()) != contacts.Negated());
    }
    case Kind::kCoil: return Coil(element, power);
    case Kind::kOpen: return false;
    case Kind::kShort: case Kind::kComment: return power;
    case Kind::kOneShotRising: case Kind::kOneShotFalling: {
      const bool rising = element.kind() == Kind::kOneShotRising;
      // previous is updated every scan, so power held on makes a rising one-shot true only on its
      // first scan.
      const bool out = rising ? power && !memory.previous : !power && memory.previous;
      memory.previous = power;
      return out;
    }
    case Kind::kTon: {
      // On once the delay has passed with power: the scan after P powered scans.
      const int64_t period = Period(static_cast<const ELEM_TIMER&>(element).delay);
      if (!power) {
        memory.scans = 0;
        return false;
      }
      // The count stops at P+1 so it cannot grow without end; with P=2 it runs 1, 2, 3 and the
      // output is on from the third powered scan, and with P=0 from the first.
      if (memory.scans <= period) ++memory.scans;
      return memory.scans > period;
    }
    case Kind::kRto: {
      // Counts powered scans up to P + 1 and keeps them; done from the (P+1)-th, with or
      // without power, until a reset.
      const int64_t done = Period(static_cast<const ELEM_TIMER&>(element).delay) + 1;
      // With P=2, done is 3: power 1,0,1,0,1 gives counts 1,1,2,2,3, on at the fifth scan and kept
      // when power drops.
      if (power && memory.scans < done) ++memory.scans;
      return memory.scans >= done;
    }
    case Kind::kTp: {
      // A rising edge while idle starts a pulse of max(P, 1) scans; edges during it do nothing.
      const int64_t length = std::max<int64_t>(Period(static_cast<const ELEM_TIMER&>(element).delay), 1);
      // With P=2 an edge sets scans to 2; this scan and the next return true as it falls to 0,
      // after which a new edge may start another pulse.
      if (memory.scans == 0 && power && !memory.previous) memory.scans = length;
      memory.previous = power;
      if (memory.scans == 0) return false;
      --memory.scans;
      return true;
    }
    case Kind::kCtu: case Kind::kCtd: {
      // Each rising edge moves the count by one, stopping at the 32-bit ends; the output
      // follows the count alone.
      const auto& counter = static_cast<const ELEM_PRESET_COUNTER&>(element);
      const bool up = element.kind() == Kind::kCtu;
      int32_t& count = variables_[Key(counter.Name())];
      if (power && !memory.previous) {
        // Computed in 64 bits so a step past INT32_MAX or INT32_MIN is seen and the count stays at
        // the end instead of wrapping.
        const int64_t moved = int64_t{count} + (up ? 1 : -1);
        if (moved >= INT32_MIN && moved <= INT32_MAX) count = static_cast<int32_t>(moved);
      }
      memory.previous = power;
      // CTD is done while count <= 0, having started at its preset and counted down.
      return up ? count >= counter.Preset() : count <= 0;
    }
    case Kind::kRes: {
      if (power) {
        // Resets every timer and counter of that name in the order the constructor found them; a
        // name with none is ignored.
        const auto found = countersByName_.find(Key(static_cast<const ELEM_RES&>(element).Name()));
        if (found != countersByName_.end()) {
          for (const ELEM* target : found->second) Reset(*target);
        }
      }
      return power;
    }
    case Kind::kTof: {
      // On with the power and for P scans after it goes; off until power first comes.
      const int64_t period = Period(static_cast<const ELEM_TIMER&>(element).delay);
      if (power) {
        memory.sinceOff = 0;
        return true;
      }
      // -1 means no power since power-up or a reset; with P=2, after power goes the count becomes
      // 1 and 2 (on), then 3 (off), and stays there.
      if (memory.sinceOff < 0) return false;
      if (memory.sinceOff <= period) ++memory.sinceOff;
      return memory.sinceOff <= period;
    }
    case Kind::kCtc: {
      // Counts each scan power arrives; past the limit it starts again from 0.
      const auto& counter = static_cast<const ELEM_CTC&>(element);
      if (power && !memory.previous) {
        int32_t& count = variables_[Key(counter.Name())];
        // The comparison is in 64 bits so count + 1 cannot overflow; with Max 2, successive edges
        // give 1, 2, 0, 1.
        count = int64_t{count} + 1 > counter.Max() ? 0 : count + 1;
      }
      memory.previous = power;
      return power;
    }
    case Kind::kMove: {
      const auto& move = static_cast<const ELEM_MOVE&>(element);
      // Writes only while powered, reading the source now, so it sees values written earlier in
      // the same scan.
      if (power) variables_[Key(move.Dest())] = ValueOf(move.Src());
      return power;
    }
    case Kind::kEqu: return power && ValueOf(Op1(element)) == ValueOf(Op2(element));
    case Kind::kNeq: return power && ValueOf(Op1(element)) != ValueOf(Op2(element));
    case Kind::kGrt: return power && ValueOf(Op1(element)) > ValueOf(Op2(element));
    case Kind::kGeq: return power && ValueOf(Op1(element)) >= ValueOf(Op2(element));
    case Kind::kLes: return power && ValueOf(Op1(element)) < ValueOf(Op2(element));
    case Kind::kLeq: return power && ValueOf(Op1(element)) <= ValueOf(Op2(element));
    case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod:
      if (power) Calculate(static_cast<const ELEM_MATH&>(element));
      return power;
    case Kind::kSeries: return Series(static_cast<const ELEM_LIST&>(element), power);
    case Kind::kParallel: return Parallel(static_cast<const ELEM_LIST&>(element), power);
    case Kind::kTimer: case Kind::kProgram: case Kind::kRung: case Kind::kList:
    case Kind::kTargetList: case Kind::kTarget: case Kind::kIoList: case Kind::kIo:
    case Kind::kInput: case Kind::kOutput: case Kind::kRelay:
      break;
  }
  // Every kind that breaks out of the switch ends here and stops the scan.
  throw UnmodelledElement("the evaluator does not model " + std::string(element.Marker()));
}

// Other kinds break out of the switch and throw, so only the timers and counters in
// countersByName_ can be reset.
void LadderEvaluator::Reset(const ELEM& element) {
  Memory& memory = memory_[&element];
  switch (element.kind()) {
    case Kind::kTon: case Kind::kRto: case Kind::kTp:
      memory.scans = 0;  // no time elapsed; the pulse timer idle
      return;
    case Kind::kTof:
      memory.sinceOff = -1;  // off until power comes
      return;
    case Kind::kCtc:
      variables_[Key(static_cast<const ELEM_CTC&>(element).Name())] = 0;
      return;
    case Kind::kCtu: case Kind::kCtd: {
      const auto& counter = static_cast<const ELEM_PRESET_COUNTER&>(element);
      variables_[Key(counter.Name())] = element.kind() == Kind::kCtu ? 0 : counter.Preset();
      return;
    }
    case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kContacts:
    case Kind::kCoil: case Kind::kTimer: case Kind::kOneShotRising: case Kind::kOneShotFalling:
    case Kind::kMove: case Kind::kEqu: case Kind::kRes: case Kind::kSeries: case Kind::kParallel:
    case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq: case Kind::kNeq:
    case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod:
    case Kind::kProgram: case Kind::kRung: case Kind::kList: case Kind::kTargetList:
    case Kind::kTarget: case Kind::kIoList: case Kind::kIo: case Kind::kInput: case Kind::kOutput:
    case Kind::kRelay:
      break;
  }
  throw UnmodelledElement("a reset of " + std::string(element.Marker()));
}

bool LadderEvaluator::Coil(const ELEM& element, bool power) {
  const auto& coil = static_cast<const ELEM_COIL&>(element);
  // Negation is tested first and writes the inverse every scan; set-only and reset-only write only
  // while powered and otherwise keep the bit, which makes them latch.
  if (coil.Negated()) {
    SetBit(coil.Name(), !power);
  } else if (coil.SetOnly()) {
    if (power) SetBit(coil.Name(), true);
  } else if (coil.ResetOnly()) {
    if (power) SetBit(coil.Name(), false);
  } else {
    SetBit(coil.Name(), power);
  }
  // The coil passes its power on unchanged, so elements after it see the same power.
  return power;
}

std::string_view LadderEvaluator::Op1(const ELEM& compare) {
  return static_cast<const ELEM_COMPARE&>(compare).Op1();
}

std::string_view LadderEvaluator::Op2(const ELEM& compare) {
  return static_cast<const ELEM_COMPARE&>(compare).Op2();
}

// dest := a op b in 32-bit two's complement: computed exactly in 64 bits, then wrapped to
// its low 32 bits. Division truncates toward zero and the remainder takes the dividend's
// sign, as C++ computes them; a divisor of 0 leaves dest as it was.
void LadderEvaluator::Calculate(const ELEM_MATH& math) {
  // Held in int64 so that a + b, a - b and a * b of any two 32-bit values are exact before
  // wrapping.
  const int64_t a = ValueOf(math.Op1());
  const int64_t b = ValueOf(math.Op2());
  int64_t exact = 0;
  switch (math.Operation()) {
    case Arithmetic::kAdd: exact = a + b; break;
    case Arithmetic::kSub: exact = a - b; break;
    case Arithmetic::kMul: exact = a * b; break;
    case Arithmetic::kDiv:
      if (b == 0) return;
      exact = a / b;  // -2147483648 / -1 is 2147483648, which wraps to -2147483648
      break;
    case Arithmetic::kMod:
      if (b == 0) return;
      exact = a % b;  // -2147483648 MOD -1 is 0
      break;
  }
  // Keeping the low 32 bits wraps: 2147483647 + 1 = 2147483648 is stored as -2147483648.
  variables_[Key(math.Dest())] = static_cast<int32_t>(static_cast<uint32_t>(exact));
}
