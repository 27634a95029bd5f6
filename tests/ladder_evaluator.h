// Evaluates a loaded program's element tree directly, one scan at a time: the meaning of the
// ladder, as a PLC programmer reads it, that a compiled listing's behaviour is checked against.
// It is written from the element descriptions, not from the listing's code.
#pragma once
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "elements/lists.h"

class ELEM_MATH;

// An element the evaluator does not model.
class UnmodelledElement : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LadderEvaluator {
 public:
  // Keeps a reference to the program; every bit, variable and element memory starts at 0.
  // `cycle` is the divisor of timer delays (the program's CYCLE=, or 10000).
  LadderEvaluator(const ELEM_PROGRAM& program, int32_t cycle);

  // True when the evaluator's meaning is the program's: every name plain ASCII letters,
  // digits and underscores (so letter case means the same to both), and each timer's name
  // used by that timer alone (a shared count would tie two timers together).
  static bool Models(const ELEM_PROGRAM& program);

  // Every rung once, in order, each starting with power.
  void RunScan();

  // Bits and variables by name; names that differ only in ASCII letter case are one.
  bool Bit(std::string_view name) const;
  void SetBit(std::string_view name, bool value);
  int32_t Variable(std::string_view name) const;

  // Upper-cased names: bits some coil writes, bits some contact reads, and the variables of
  // counters and of MOVE and arithmetic destinations.
  const std::set<std::string>& CoilNames() const { return coilNames_; }
  const std::set<std::string>& ContactNames() const { return contactNames_; }
  const std::set<std::string>& CountedNames() const { return countedNames_; }
  // The power that left each element of a rung (blocks included) in the last scan.
  bool PowerLeaving(const ELEM& element) const {
    const auto at = powerLeaving_.find(&element);
    return at != powerLeaving_.end() && at->second;
  }

 private:
  // What an element remembers from one scan to the next.
  struct Memory {
    bool previous = false;      // the power of the last scan (one-shots, counters)
    int64_t scans = 0;          // powered scans counted (on-delay, retentive); pulse scans left
    int64_t sinceOff = -1;      // unpowered scans since the power went; -1: never powered
  };

  void CollectNames(const ELEM_LIST& list);
  bool Evaluate(const ELEM& element, bool power);
  bool Series(const ELEM_LIST& list, bool power);
  bool Parallel(const ELEM_LIST& list, bool power);
  bool Coil(const ELEM& element, bool power);
  int64_t Period(int64_t delay) const { return delay / cycle_; }
  // Puts the timer or counter `element` back to its power-up state.
  void Reset(const ELEM& element);
  int32_t ValueOf(std::string_view operand) const;
  void Calculate(const ELEM_MATH& math);
  static std::string_view Op1(const ELEM& compare);
  static std::string_view Op2(const ELEM& compare);

  const ELEM_PROGRAM& program_;
  int32_t cycle_;
  std::unordered_map<std::string, bool> bits_;
  std::unordered_map<std::string, int32_t> variables_;
  std::unordered_map<const ELEM*, Memory> memory_;
  std::unordered_map<const ELEM*, bool> powerLeaving_;
  std::set<std::string> coilNames_;
  std::set<std::string> contactNames_;
  std::set<std::string> countedNames_;
  // The timers and counters of each name, for the resets.
  std::unordered_map<std::string, std::vector<const ELEM*>> countersByName_;
};
