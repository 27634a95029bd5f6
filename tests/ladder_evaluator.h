// Evaluates a loaded program's element tree directly, one scan at a time: the meaning of the
// ladder that a compiled listing's behaviour is checked against.
#pragma once
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "elements/lists.h"

// An element the evaluator does not model (timers, counters, moves, comments).
class UnmodelledElement : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LadderEvaluator {
 public:
  // Keeps a reference to the program; every bit and one-shot memory starts cleared.
  explicit LadderEvaluator(const ELEM_PROGRAM& program);

  // True when every element of `program` is one the evaluator models and every name is
  // plain ASCII letters, digits and underscores (so letter case means the same to both).
  static bool Models(const ELEM_LIST& program);

  // Every rung once, in order, each starting from the (set) master relay.
  void RunScan();

  // Bits by name; names that differ only in ASCII letter case are one bit.
  bool Bit(std::string_view name) const;
  void SetBit(std::string_view name, bool value);

  // Upper-cased names: those some coil writes, and those some contact reads.
  const std::set<std::string>& CoilNames() const { return coilNames_; }
  const std::set<std::string>& ContactNames() const { return contactNames_; }

 private:
  void CollectNames(const ELEM_LIST& list);
  bool Evaluate(const ELEM& element, bool power);
  bool Series(const ELEM_LIST& list, bool power);
  bool Parallel(const ELEM_LIST& list, bool power);
  bool Coil(const ELEM& element, bool power);
  bool OneShot(const ELEM& element, bool power, bool rising);

  const ELEM_PROGRAM& program_;
  std::unordered_map<std::string, bool> bits_;
  // The power each one-shot saw on the previous scan.
  std::unordered_map<const ELEM*, bool> previous_;
  std::set<std::string> coilNames_;
  std::set<std::string> contactNames_;
};
