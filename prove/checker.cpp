// Bounded model checking and k-induction, interleaved: at depth k the base case asks whether
// scan k can break the property from power-up, the step whether k + 1 good scans in a row
// from any state can be followed by a bad one. The first satisfiable base case is the
// shortest counterexample; the first unsatisfiable step is a proof.
#include "prove/checker.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "vm/instruction_set.h"

namespace {

using Clock = std::chrono::steady_clock;
using Lookup = std::function<z3::expr(const Watched&)>;

z3::expr Number(const Expr& expr, const Lookup& term, z3::context& context);

z3::expr Truth(const Expr& expr, const Lookup& term, z3::context& context) {
  const auto truth = [&](size_t index) { return Truth(expr.operands[index], term, context); };
  const auto number = [&](size_t index) { return Number(expr.operands[index], term, context); };
  switch (expr.kind) {
    case Expr::Kind::kName: return term(expr.name);  // a bit: the parser allows no other
    case Expr::Kind::kNumber: return context.bool_val(expr.number != 0);
    case Expr::Kind::kNot: return !truth(0);
    case Expr::Kind::kAnd: return truth(0) && truth(1);
    case Expr::Kind::kOr: return truth(0) || truth(1);
    case Expr::Kind::kImplies: return z3::implies(truth(0), truth(1));
    case Expr::Kind::kEqual: return number(0) == number(1);
    case Expr::Kind::kNotEqual: return number(0) != number(1);
    case Expr::Kind::kLess: return z3::slt(number(0), number(1));
    case Expr::Kind::kLessOrEqual: return z3::sle(number(0), number(1));
    case Expr::Kind::kGreater: return z3::sgt(number(0), number(1));
    case Expr::Kind::kGreaterOrEqual: return z3::sge(number(0), number(1));
  }
  return context.bool_val(false);
}

z3::expr Number(const Expr& expr, const Lookup& term, z3::context& context) {
  if (expr.kind == Expr::Kind::kNumber) return context.bv_val(expr.number, 32);
  if (expr.kind == Expr::Kind::kName && expr.name.kind == Watched::Kind::kVariable) {
    return term(expr.name);
  }
  // A bit, or a truth value, counts as 0 or 1.
  return z3::ite(Truth(expr, term, context), context.bv_val(1, 32), context.bv_val(0, 32));
}

// A run of states, scan after scan, asserted into one solver. It starts at power-up or, for
// the induction step, at any state after some scan.
class Run {
 public:
  Run(z3::context& context, z3::solver& solver, const ScanEncoder& encoder,
      const std::vector<Watched>& inputs, const Property& property,
      const std::vector<Expr>& assumptions, const std::vector<bool>& cone, std::string prefix,
      bool fromPowerUp)
      : context_(context), solver_(solver), encoder_(encoder), inputs_(inputs), cone_(cone),
        property_(property), assumptions_(assumptions), prefix_(std::move(prefix)),
        state_(fromPowerUp ? encoder.PowerUp() : encoder.Fresh(prefix_ + "s0_")),
        pending_(context.bv_val(-1, 64)) {
    if (fromPowerUp) return;
    // Any state a scan can leave that meets the assumptions and the property.
    if (property_.kind == Property::Kind::kWithin) {
      pending_ = context.bv_const((prefix_ + "p0").c_str(), 64);
      solver_.add(z3::sge(pending_, context.bv_val(-1, 64)) && z3::slt(pending_, Deadline()));
    }
    Assume();
    solver_.add(!Bad());
  }

  // Adds the next scan; the condition that the property is broken after it.
  z3::expr Extend() {
    MachineTerms latched = state_;
    std::vector<z3::expr> scanInputs;
    for (const Watched& input : inputs_) {
      const std::string name = prefix_ + "i" + std::to_string(scans_) + "_" + std::to_string(input.slot);
      scanInputs.push_back(context_.bool_const(name.c_str()));
      latched.values[encoder_.BitIndex(input.slot)] = scanInputs.back();
    }
    inputTerms_.push_back(std::move(scanInputs));
    const MachineTerms after = encoder_.Scan(latched);
    ++scans_;
    // Fresh constants for the new state keep each scan's terms to one scan's size.
    state_ = encoder_.Fresh(prefix_ + "s" + std::to_string(scans_) + "_");
    // Only what the property can come to read: the rest is left free, as nothing read
    // depends on it.
    for (size_t i = 0; i < after.values.size(); ++i) {
      if (cone_[i]) solver_.add(state_.values[i] == after.values[i]);
    }
    Assume();
    if (property_.kind == Property::Kind::kWithin) {
      // Scans since the oldest A still waiting for B, or -1 when none waits: B answers every
      // waiting A at once, so only the oldest one counts.
      const z3::expr a = Truth(property_.condition, Names(), context_);
      const z3::expr b = Truth(property_.response, Names(), context_);
      const z3::expr none = context_.bv_val(-1, 64);
      const z3::expr next =
          z3::ite(b, none, z3::ite(z3::sge(pending_, context_.bv_val(0, 64)), pending_ + 1,
                                   z3::ite(a, context_.bv_val(0, 64), none)));
      pending_ = context_.bv_const((prefix_ + "p" + std::to_string(scans_)).c_str(), 64);
      solver_.add(pending_ == next);
    }
    return Bad();
  }

  const std::vector<std::vector<z3::expr>>& InputTerms() const { return inputTerms_; }
  Lookup Names() const {
    return [this](const Watched& watched) { return encoder_.Term(state_, watched); };
  }

 private:
  z3::expr Deadline() const {
    return context_.bv_val(static_cast<int64_t>(property_.scans), 64);
  }
  z3::expr Bad() const {
    if (property_.kind == Property::Kind::kWithin) return pending_ == Deadline();
    return !Truth(property_.condition, Names(), context_);
  }
  void Assume() {
    for (const Expr& assumption : assumptions_) solver_.add(Truth(assumption, Names(), context_));
  }

  z3::context& context_;
  z3::solver& solver_;
  const ScanEncoder& encoder_;
  const std::vector<Watched>& inputs_;
  const std::vector<bool>& cone_;
  const Property& property_;
  const std::vector<Expr>& assumptions_;
  std::string prefix_;
  MachineTerms state_;
  z3::expr pending_;
  uint64_t scans_ = 0;
  std::vector<std::vector<z3::expr>> inputTerms_;
};

// Whether `bad` can hold, within what is left of the time; the model when it can.
z3::check_result Solve(z3::solver& solver, const z3::expr& bad, Clock::time_point deadline,
                       std::optional<z3::model>& model) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return z3::unknown;
  z3::params params(solver.ctx());
  params.set("timeout", static_cast<unsigned>(std::min<int64_t>(left.count(), 1u << 30)));
  solver.set(params);
  solver.push();
  solver.add(bad);
  const z3::check_result result = solver.check();
  if (result == z3::sat) model.emplace(solver.get_model());
  solver.pop();
  return result;
}

int32_t ValueIn(const z3::model& model, const z3::expr& term) {
  const z3::expr value = model.eval(term, true);
  if (value.is_bool()) return value.is_true() ? 1 : 0;
  return static_cast<int32_t>(value.get_numeral_uint());
}

// Values of the names of `kept` that make it true, as close to what the run gave as can be:
// one name changed when that is enough, else all of them.
std::vector<std::pair<Watched, int32_t>> Repair(const Expr& kept, const Lookup& actual,
                                                const z3::model& model, z3::context& context) {
  const std::vector<Watched> names = NamesOf(kept);
  const auto constantOf = [&](const Watched& name) {
    const std::string id = "want" + std::to_string(static_cast<int>(name.kind)) + "_" +
                           std::to_string(name.slot);
    return name.kind == Watched::Kind::kBit ? context.bool_const(id.c_str())
                                            : context.bv_const(id.c_str(), 32);
  };
  const auto attempt = [&](const std::function<bool(const Watched&)>& free)
      -> std::optional<std::vector<std::pair<Watched, int32_t>>> {
    const Lookup lookup = [&](const Watched& name) {
      return free(name) ? constantOf(name) : model.eval(actual(name), true);
    };
    z3::solver solver(context);
    solver.add(Truth(kept, lookup, context));
    if (solver.check() != z3::sat) return std::nullopt;
    const z3::model fix = solver.get_model();
    std::vector<std::pair<Watched, int32_t>> values;
    for (const Watched& name : names) {
      if (free(name)) values.emplace_back(name, ValueIn(fix, constantOf(name)));
    }
    return values;
  };
  // Nearest first: the other value of a bit, a variable's next value either way.
  std::vector<int32_t> actualValues;
  for (const Watched& name : names) actualValues.push_back(ValueIn(model, actual(name)));
  for (size_t changed = 0; changed < names.size(); ++changed) {
    const int64_t now = actualValues[changed];
    const std::vector<int64_t> nearby = names[changed].kind == Watched::Kind::kBit
                                            ? std::vector<int64_t>{1 - now}
                                            : std::vector<int64_t>{now - 1, now + 1};
    for (const int64_t candidate : nearby) {
      if (candidate < INT32_MIN || candidate > INT32_MAX) continue;
      const auto valueOf = [&](const Watched& name) -> int32_t {
        for (size_t i = 0; i < names.size(); ++i) {
          if (names[i].kind == name.kind && names[i].slot == name.slot) {
            return i == changed ? static_cast<int32_t>(candidate) : actualValues[i];
          }
        }
        return 0;
      };
      if (Evaluate(kept, valueOf) != 0) return {{names[changed], static_cast<int32_t>(candidate)}};
    }
  }
  for (const Watched& changed : names) {
    const auto one = attempt([&](const Watched& name) {
      return name.kind == changed.kind && name.slot == changed.slot;
    });
    if (one) return *one;
  }
  if (auto all = attempt([](const Watched&) { return true; })) return *all;
  return {};
}

// The state elements whose values after a scan can reach `read` over any number of scans:
// those `read` names, and every element a scan's formula for one of them mentions, again and
// again. Found in the formulas themselves, so a rung's coil depends on its own contacts and
// not on the rungs before it.
std::vector<bool> ConeOf(const ScanEncoder& encoder, z3::context& context,
                         const std::vector<Watched>& read) {
  const MachineTerms before = encoder.Fresh("cone_");
  const MachineTerms after = encoder.Scan(before);
  std::unordered_map<unsigned, size_t> elementOf;
  for (size_t i = 0; i < before.values.size(); ++i) {
    elementOf.emplace(Z3_get_ast_id(context, before.values[i]), i);
  }
  std::vector<bool> cone(before.values.size(), false);
  std::vector<size_t> pending;
  const auto take = [&](size_t element) {
    if (!cone[element]) {
      cone[element] = true;
      pending.push_back(element);
    }
  };
  for (const Watched& name : read) {
    take(name.kind == Watched::Kind::kBit ? encoder.BitIndex(name.slot)
                                          : encoder.VariableIndex(name.slot));
  }
  std::unordered_set<unsigned> seen;  // terms already walked, for every element at once
  while (!pending.empty()) {
    const size_t element = pending.back();
    pending.pop_back();
    std::vector<z3::expr> walk{after.values[element]};
    while (!walk.empty()) {
      const z3::expr term = walk.back();
      walk.pop_back();
      if (!seen.insert(Z3_get_ast_id(context, term)).second) continue;
      if (term.is_const()) {
        const auto found = elementOf.find(Z3_get_ast_id(context, term));
        if (found != elementOf.end()) take(found->second);
        continue;
      }
      if (!term.is_app()) continue;
      for (unsigned i = 0; i < term.num_args(); ++i) walk.push_back(term.arg(i));
    }
  }
  return cone;
}

std::vector<Watched> ReadBy(const Property& property, const std::vector<Expr>& assumptions) {
  std::vector<Watched> read = NamesOf(property.condition);
  if (property.kind == Property::Kind::kWithin) {
    for (Watched& name : NamesOf(property.response)) read.push_back(std::move(name));
  }
  for (const Expr& assumption : assumptions) {
    for (Watched& name : NamesOf(assumption)) read.push_back(std::move(name));
  }
  return read;
}

}  // namespace

std::vector<Watched> InputsOf(const Listing& listing) {
  std::vector<Watched> inputs;
  std::vector<bool> taken(listing.BitSlots());
  for (const std::string_view name : listing.UserNames()) {
    const std::optional<Watched> bit = listing.FindBit(name);
    if (!bit || bit->slot < std::size(kSystemBits) || listing.Writes(bit->slot) || taken[bit->slot]) {
      continue;
    }
    taken[bit->slot] = true;
    inputs.push_back(*bit);
  }
  return inputs;
}

Checker::Checker(const Listing& listing, std::vector<Expr> assumptions, CheckOptions options)
    : listing_(listing), assumptions_(std::move(assumptions)), options_(options),
      inputs_(InputsOf(listing)), context_(std::make_unique<z3::context>()),
      encoder_(std::make_unique<ScanEncoder>(listing, *context_, options.fault)),
      bitVectors_(std::make_unique<z3::tactic>(*context_, "qfbv")) {}

Verdict Checker::Check(const Property& property) const {
  const Clock::time_point deadline = Clock::now() + options_.timeout;
  z3::context& context = *context_;
  const ScanEncoder& encoder = *encoder_;
  // The base case from power-up gains from the bit-vector tactic's preprocessing, which folds
  // the constant start away; the step, from any state, from the incremental core (measured).
  z3::solver base = bitVectors_->mk_solver();
  z3::solver step(context);
  const std::vector<bool> cone = ConeOf(encoder, context, ReadBy(property, assumptions_));
  Run fromPowerUp(context, base, encoder, inputs_, property, assumptions_, cone, "", true);
  Run fromAnywhere(context, step, encoder, inputs_, property, assumptions_, cone, "k", false);
  Verdict verdict;
  uint64_t checked = 0;  // scans from power-up known not to break the property
  try {
    for (uint64_t scan = 0; scan < options_.maxScans; ++scan) {
      std::optional<z3::model> model;
      const z3::expr bad = fromPowerUp.Extend();
      z3::check_result result = Solve(base, bad, deadline, model);
      if (result == z3::unknown) break;
      if (result == z3::sat) {
        verdict.kind = Verdict::Kind::kViolated;
        verdict.scan = scan;
        for (const std::vector<z3::expr>& terms : fromPowerUp.InputTerms()) {
          std::vector<uint8_t>& values = verdict.inputs.emplace_back();
          for (const z3::expr& term : terms) values.push_back(ValueIn(*model, term) != 0);
        }
        const Expr& kept = property.kind == Property::Kind::kWithin ? property.response
                                                                    : property.condition;
        verdict.expected = Repair(kept, fromPowerUp.Names(), *model, context);
        return verdict;
      }
      base.add(!bad);
      checked = scan + 1;
      const z3::expr stepBad = fromAnywhere.Extend();
      result = Solve(step, stepBad, deadline, model);
      if (result == z3::unsat) {
        verdict.kind = Verdict::Kind::kProved;
        return verdict;
      }
      if (result == z3::unknown) break;
      step.add(!stepBad);
    }
  } catch (const z3::exception&) {
    // The solver gave up (out of memory, or cancelled): no answer either way.
  }
  verdict.kind = Verdict::Kind::kUnknown;
  verdict.scan = checked;
  return verdict;
}
