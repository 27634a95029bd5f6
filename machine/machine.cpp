// The scan loop: straight from one instruction's code to the next over slots decoded
// beforehand, no name and no text in sight. Bits hold 0 or 1, so a skip adds the bit (or its
// inverse) to the instruction pointer.
#include "machine/machine.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "vm/instruction_set.h"

Machine::Machine(const Listing& listing)
    : listing_(listing),
      code_(listing.Code().data()),
      bits_(listing.BitSlots(), 0),
      variables_(listing.VariableSlots(), 0),
      watchdog_(DefaultWatchdog(listing)) {}

uint64_t Machine::DefaultWatchdog(const Listing& listing) {
  const uint64_t count = listing.InstructionCount();
  return count + count / 4 + 1000;
}

void Machine::Trip(uint64_t executed, uint32_t instruction) {
  executed_ += executed;
  const uint64_t scan = scans_ - 1;
  const auto count = static_cast<uint32_t>(listing_.InstructionCount());
  const bool atEnd = instruction >= count;
  // At the end: the line of the last instruction.
  const int64_t line = count == 0 ? 0 : listing_.LineOf(std::min(instruction, count - 1));
  std::string message = "the watchdog stopped scan " + std::to_string(scan) + ": it ran " +
                        std::to_string(executed) + " instructions, more than the " +
                        std::to_string(watchdog_) + " a scan may run, ";
  message += atEnd ? "by its end (listing line " + std::to_string(line) + ")"
                   : "when it jumped back at listing line " + std::to_string(line) + "; the code loops";
  throw MachineFault(std::move(message), scan, line);
}

int32_t Machine::Value(const Watched& watched) const {
  return watched.kind == Watched::Kind::kBit ? bits_[watched.slot] : variables_[watched.slot];
}

void Machine::SetValue(const Watched& watched, int32_t value) {
  if (watched.kind == Watched::Kind::kBit) {
    SetBit(watched.slot, value != 0);
  } else {
    variables_[watched.slot] = value;
  }
}

uint32_t Machine::AddProbe(uint32_t instruction, uint32_t bitSlot) {
  if (probedCode_.empty()) probedCode_.assign(listing_.Code().begin(), listing_.Code().end());
  instruction = std::min<uint32_t>(instruction, static_cast<uint32_t>(listing_.InstructionCount()));
  const auto probe = static_cast<uint32_t>(probes_.size());
  probes_.push_back({bitSlot, probedCode_[instruction]});
  probeValues_.push_back(static_cast<uint8_t>(ProbeValue::kNotReached));
  probedCode_[instruction] = {Op::kProbe, probe};
  code_ = probedCode_.data();
  return probe;
}

void Machine::Scan() {
  std::fill(probeValues_.begin(), probeValues_.end(),
            static_cast<uint8_t>(ProbeValue::kNotReached));
  // One label per instruction, in the order of Op::Code: each instruction jumps straight to
  // the next one's code (GCC's and Clang's labels as values), with no range check and one
  // indirect branch per instruction, which the processor predicts per instruction.
  static constexpr void* kCode[] = {
      &&set_bit, &&clear_bit, &&get_bit, &&put_bit, &&skip_if_bit_set, &&skip_if_bit_clear,
      &&go_to, &&go_back, &&clear, &&load_a, &&load_a_number, &&load_b, &&load_b_number,
      &&load_r, &&load_r_number, &&store_r, &&sub, &&skip_if_less_or_equal,
      &&skip_if_greater_or_equal, &&skip_if_greater, &&skip_if_equal, &&skip_if_less,
      &&skip_if_not_equal, &&inc, &&add_r, &&sub_r, &&mul_r, &&div_r, &&mod_r, &&end, &&probe,
  };
  static_assert(std::size(kCode) == Op::kProbe + 1);
  const Op* const code = code_;
  uint8_t* const bits = bits_.data();
  int32_t* const variables = variables_.data();
  int32_t a = a_, b = b_, r = r_;
  uint64_t executed = 0;
  const uint64_t watchdog = watchdog_;
  const Op* pc = code;
  ++scans_;
  Op op;

#define NEXT()          \
  op = *pc++;           \
  ++executed;           \
  goto* kCode[op.code]

  NEXT();
set_bit:
  bits[op.operand] = 1;
  NEXT();
clear_bit:
  bits[op.operand] = 0;
  NEXT();
get_bit:
  bits[kAccumulatorSlot] = bits[op.operand];
  NEXT();
put_bit:
  bits[op.operand] = bits[kAccumulatorSlot];
  NEXT();
skip_if_bit_set:
  pc += bits[op.operand];
  NEXT();
skip_if_bit_clear:
  pc += 1u - bits[op.operand];
  NEXT();
go_to:
  pc = code + op.operand;
  NEXT();
go_back:
  if (executed > watchdog) {
    a_ = a, b_ = b, r_ = r;
    Trip(executed, static_cast<uint32_t>(pc - 1 - code));
  }
  pc = code + op.operand;
  NEXT();
clear:
  variables[op.operand] = 0;
  NEXT();
load_a:
  a = variables[op.operand];
  NEXT();
load_a_number:
  a = op.Number();
  NEXT();
load_b:
  b = variables[op.operand];
  NEXT();
load_b_number:
  b = op.Number();
  NEXT();
load_r:
  r = variables[op.operand];
  NEXT();
load_r_number:
  r = op.Number();
  NEXT();
store_r:
  variables[op.operand] = r;
  NEXT();
sub: {
  // Exact: A - B of two 32-bit values always fits in 64 bits.
  const int64_t difference = int64_t{a} - int64_t{b};
  bits[kZeroSlot] = difference == 0;
  bits[kNegativeSlot] = difference < 0;
  bits[kCarrySlot] = static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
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
  variables[op.operand] = static_cast<int32_t>(static_cast<uint32_t>(variables[op.operand]) + 1u);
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
probe: {
  const ProbeSite& site = probes_[op.operand];
  probeValues_[op.operand] = bits[site.bitSlot];
  op = site.original;
  goto* kCode[op.code];
}
end:
#undef NEXT
  a_ = a;
  b_ = b;
  r_ = r;
  --executed;  // the end is no instruction of the listing
  if (executed > watchdog) Trip(executed, static_cast<uint32_t>(listing_.InstructionCount()));
  executed_ += executed;
}
