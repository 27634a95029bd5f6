// The scan loop: straight from one step's code to the next over slots decoded beforehand, no
// name and no text in sight. Bits hold 0 or 1, so a skip adds the bit (or its inverse) to the
// step pointer. Probes and forcing change the steps, never the loop.
#include "machine/machine.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "vm/instruction_set.h"

Machine::Machine(const Listing& listing)
    : listing_(listing),
      forced_{std::vector<uint8_t>(listing.BitSlots(), 0),
              std::vector<uint8_t>(listing.VariableSlots(), 0)},
      bits_(listing.BitSlots(), 0),
      variables_(listing.VariableSlots(), 0),
      watchdog_(DefaultWatchdog(listing)) {}

uint64_t Machine::DefaultWatchdog(const Listing& listing) {
  const uint64_t count = listing.InstructionCount();
  return count + count / 4 + 1000;
}

void Machine::PowerUp() {
  std::fill(bits_.begin(), bits_.end(), 0);
  std::fill(variables_.begin(), variables_.end(), 0);
  a_ = b_ = r_ = 0;
}

int32_t Machine::Value(const Watched& watched) const {
  return watched.kind == Watched::Kind::kBit ? bits_[watched.slot] : variables_[watched.slot];
}

void Machine::SetValue(const Watched& watched, int32_t value) {
  if (watched.kind == Watched::Kind::kBit) {
    SetBit(watched.slot, value != 0);
  } else {
    SetVariable(watched.slot, value);
  }
}

void Machine::Force(const Watched& target, int32_t value) {
  if (target.kind == Watched::Kind::kBit) {
    bits_[target.slot] = value != 0 ? 1 : 0;
    if (forced_.bits[target.slot] == 0) code_.reset();
    forced_.bits[target.slot] = 1;
  } else {
    variables_[target.slot] = value;
    if (forced_.variables[target.slot] == 0) code_.reset();
    forced_.variables[target.slot] = 1;
  }
}

void Machine::Release(const Watched& target) {
  if (!IsForced(target)) return;
  (target.kind == Watched::Kind::kBit ? forced_.bits : forced_.variables)[target.slot] = 0;
  code_.reset();
}

void Machine::ReleaseAll() {
  std::fill(forced_.bits.begin(), forced_.bits.end(), 0);
  std::fill(forced_.variables.begin(), forced_.variables.end(), 0);
  code_.reset();
}

bool Machine::IsForced(const Watched& target) const {
  return (target.kind == Watched::Kind::kBit ? forced_.bits : forced_.variables)[target.slot] != 0;
}

uint32_t Machine::AddProbe(uint32_t instruction, uint32_t bitSlot) {
  instruction = std::min<uint32_t>(instruction, static_cast<uint32_t>(listing_.InstructionCount()));
  const auto probe = static_cast<uint32_t>(probes_.size());
  probes_.push_back({instruction, bitSlot, {}});
  probeValues_.push_back(static_cast<uint8_t>(ProbeValue::kNotReached));
  code_.reset();
  return probe;
}

void Machine::Rebuild() {
  std::vector<uint32_t> entries;
  entries.reserve(probes_.size());
  for (const ProbeSite& site : probes_) entries.push_back(site.instruction);
  code_.emplace(listing_, forced_, entries);
  // A probe stands in for the step at its instruction; a second probe there for the first.
  const std::span<Step> steps = code_->Steps();
  for (uint32_t probe = 0; probe < probes_.size(); ++probe) {
    Step& at = steps[code_->StepAt(probes_[probe].instruction)];
    probes_[probe].original = at;
    at = {Step::kProbe, at.weight, probe, 0};
  }
}

void Machine::Scan() {
  if (!code_) Rebuild();
  std::fill(probeValues_.begin(), probeValues_.end(),
            static_cast<uint8_t>(ProbeValue::kNotReached));
  ++scans_;
  RunScan();
}

void Machine::Trip(uint64_t executed, uint32_t step) {
  executed_ += executed;
  const uint64_t scan = scans_ - 1;
  const uint32_t instruction = code_->InstructionOf(step);
  const auto count = static_cast<uint32_t>(listing_.InstructionCount());
  const bool atEnd = instruction >= count;
  // At the end: the line of the last instruction.
  const int64_t line = count == 0 ? 0 : listing_.LineOf(std::min(instruction, count - 1));
  std::string message = "the watchdog stopped scan " + std::to_string(scan) + ": it ran " +
                        std::to_string(executed) + " instructions, more than the " +
                        std::to_string(watchdog_) + " a scan may run, ";
  message += atEnd ? "by its end (listing line " + std::to_string(line) + ")"
                   : "when it jumped back at listing line " + std::to_string(line) +
                         "; the code loops";
  throw MachineFault(std::move(message), scan, line);
}

void Machine::RunScan() {
  // One label per step code, in the order of Step::Code: each step jumps straight to the next
  // one's code (GCC's and Clang's labels as values), with no range check and one indirect
  // branch per step, which the processor predicts per step.
  static constexpr void* kCode[] = {
      &&set_bit, &&clear_bit, &&get_bit, &&put_bit, &&skip_if_bit_set, &&skip_if_bit_clear,
      &&go_to, &&go_back, &&clear, &&load_a, &&load_a_number, &&load_b, &&load_b_number,
      &&load_r, &&load_r_number, &&store_r, &&sub, &&skip_if_less_or_equal,
      &&skip_if_greater_or_equal, &&skip_if_greater, &&skip_if_equal, &&skip_if_less,
      &&skip_if_not_equal, &&inc, &&add_r, &&sub_r, &&mul_r, &&div_r, &&mod_r, &&end,
      &&probe, &&keep, &&sub_forced,
  };
  static_assert(std::size(kCode) == Step::kCodeCount);
  const Step* const code = code_->Steps().data();
  uint8_t* const bits = bits_.data();
  int32_t* const variables = variables_.data();
  const uint8_t* const forcedBits = forced_.bits.data();
  int32_t a = a_, b = b_, r = r_;
  uint64_t executed = 0;
  const uint64_t watchdog = watchdog_;
  const Step* pc = code;
  Step step;

#define NEXT()               \
  step = *pc++;              \
  executed += step.weight;   \
  goto* kCode[step.code]

  NEXT();
set_bit:
  bits[step.a] = 1;
  NEXT();
clear_bit:
  bits[step.a] = 0;
  NEXT();
get_bit:
  bits[kAccumulatorSlot] = bits[step.a];
  NEXT();
put_bit:
  bits[step.a] = bits[kAccumulatorSlot];
  NEXT();
skip_if_bit_set:
  pc += bits[step.a];
  NEXT();
skip_if_bit_clear:
  pc += 1u - bits[step.a];
  NEXT();
go_to:
  pc = code + step.a;
  NEXT();
go_back:
  if (executed > watchdog) {
    a_ = a, b_ = b, r_ = r;
    Trip(executed, static_cast<uint32_t>(pc - 1 - code));
  }
  pc = code + step.a;
  NEXT();
clear:
  variables[step.a] = 0;
  NEXT();
load_a:
  a = variables[step.a];
  NEXT();
load_a_number:
  a = static_cast<int32_t>(step.a);
  NEXT();
load_b:
  b = variables[step.a];
  NEXT();
load_b_number:
  b = static_cast<int32_t>(step.a);
  NEXT();
load_r:
  r = variables[step.a];
  NEXT();
load_r_number:
  r = static_cast<int32_t>(step.a);
  NEXT();
store_r:
  variables[step.a] = r;
  NEXT();
sub: {
  // Exact: A - B of two 32-bit values always fits in 64 bits.
  const int64_t difference = int64_t{a} - int64_t{b};
  bits[kZeroSlot] = difference == 0;
  bits[kNegativeSlot] = difference < 0;
  bits[kCarrySlot] = static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
  NEXT();
}
sub_forced: {
  const int64_t difference = int64_t{a} - int64_t{b};
  if (forcedBits[kZeroSlot] == 0) bits[kZeroSlot] = difference == 0;
  if (forcedBits[kNegativeSlot] == 0) bits[kNegativeSlot] = difference < 0;
  if (forcedBits[kCarrySlot] == 0) bits[kCarrySlot] = static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
  NEXT();
}
skip_if_less_or_equal:
  pc += bits[kZeroSlot] | bits[kNegativeSlot];
  NEXT();
skip_if_greater_or_equal:
  pc += 1u - bits[kNegativeSlot];
  NEXT();
skip_if_greater:
  pc += 1u - (bits[kZeroSlot] | bits[kNegativeSlot]);
  NEXT();
skip_if_equal:
  pc += bits[kZeroSlot];
  NEXT();
skip_if_less:
  pc += bits[kNegativeSlot];
  NEXT();
skip_if_not_equal:
  pc += 1u - bits[kZeroSlot];
  NEXT();
inc:
  variables[step.a] = static_cast<int32_t>(static_cast<uint32_t>(variables[step.a]) + 1u);
  NEXT();
add_r:
  r = static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
  NEXT();
sub_r:
  r = static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
  NEXT();
mul_r:
  r = static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
  NEXT();
div_r:
  // By 0: R stays. -2147483648 / -1 wraps to itself, which the processor would trap on.
  if (b != 0) r = b == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a / b;
  NEXT();
mod_r:
  if (b != 0) r = b == -1 ? 0 : a % b;
  NEXT();
keep:
  NEXT();
probe: {
  const ProbeSite& site = probes_[step.a];
  probeValues_[step.a] = bits[site.bitSlot];
  step = site.original;
  goto* kCode[step.code];
}
end:
#undef NEXT
  a_ = a;
  b_ = b;
  r_ = r;
  if (executed > watchdog) Trip(executed, static_cast<uint32_t>(pc - 1 - code));
  executed_ += executed;
}
