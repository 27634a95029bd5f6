// The scan loop: straight from one step's code to the next over slots decoded beforehand, no
// name and no text in sight. Bits hold 0 or 1, so a skip adds the bit (or its inverse) to the
// step pointer. Probes and forcing change the steps, never the loop.
#include "machine/machine.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "vm/instruction_set.h"

// Forced flags, bits and variables are all sized from the listing's slot counts and start at 0. No
// code is built here: the first Scan builds it through Rebuild.
Machine::Machine(const Listing& listing, Decoding decoding)
    : listing_(listing),
      decoding_(decoding),
      forced_{std::vector<uint8_t>(listing.BitSlots(), 0),
              std::vector<uint8_t>(listing.VariableSlots(), 0)},
      bits_(listing.BitSlots(), 0),
      variables_(listing.VariableSlots(), 0),
      watchdog_(DefaultWatchdog(listing)) {}

uint64_t Machine::DefaultWatchdog(const Listing& listing) {
  // The limit is the instruction count plus a quarter plus 1000, with integer division: 400
  // instructions give 400 + 100 + 1000 = 1500 counted instructions per scan.
  const uint64_t count = listing.InstructionCount();
  return count + count / 4 + 1000;
}

void Machine::PowerUp() {
  // Only values and registers go back to 0. Forced flags, probes and the built code stay, so a
  // forced slot keeps its flag but loses its value here.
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
    // The built steps depend on forced_, so the code is dropped only when a slot first becomes
    // forced. Forcing it again changes just the value, and no rebuild follows.
    if (forced_.bits[target.slot] == 0) code_.reset();
    forced_.bits[target.slot] = 1;
  } else {
    variables_[target.slot] = value;
    if (forced_.variables[target.slot] == 0) code_.reset();
    forced_.variables[target.slot] = 1;
  }
}

void Machine::Release(const Watched& target) {
  // Releasing a slot that is not forced does nothing, and the built code is kept.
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
  // An instruction past the end is clamped to InstructionCount, so that probe sits at the end of
  // the code. The returned number is the probe's index in both probes_ and probeValues_.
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
  // The probes' instructions go in as entries, so StepAt can find a step for each of them.
  code_.emplace(listing_, forced_, entries, decoding_);
  // A probe stands in for the step at its instruction; a second probe there for the first.
  const std::span<Step> steps = code_->Steps();
  for (uint32_t probe = 0; probe < probes_.size(); ++probe) {
    Step& at = steps[code_->StepAt(probes_[probe].instruction)];
    probes_[probe].original = at;
    // The probe step keeps the original's weight, so a probed instruction counts exactly as it did
    // before.
    at = {Step::kProbe, at.weight, probe, 0};
  }
}

void Machine::Scan() {
  if (!code_) Rebuild();
  std::fill(probeValues_.begin(), probeValues_.end(),
            static_cast<uint8_t>(ProbeValue::kNotReached));
  // scans_ grows before the run, so Trip's scans_ - 1 is this scan's 0-based number.
  ++scans_;
  RunScan();
}

void Machine::Trip(uint64_t executed, uint32_t step) {
  // Trip throws, so RunScan's own addition to executed_ after finished never runs; the count is
  // added here instead.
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

// Each handler ends in its own dispatch: under GCC and Clang a jump through a table of label
// addresses (labels as values), which the processor predicts per handler; elsewhere a switch
// in a loop (also with -DKORVANE_PORTABLE_DISPATCH).
#if defined(__GNUC__) && !defined(KORVANE_PORTABLE_DISPATCH)
#define KORVANE_THREADED_DISPATCH 1
#define HANDLER(code) L_##code:
#define DISPATCH() goto* kCode[step.code]
// NEXT loads the step at pc, advances pc and adds the step's weight. DISPATCH only jumps on the
// current step, so kProbe can run a replaced step without counting it twice.
#define NEXT()             \
  step = *pc++;            \
  executed += step.weight; \
  DISPATCH()
#else
#define KORVANE_THREADED_DISPATCH 0
#define HANDLER(code) case Step::code:
#define DISPATCH() goto dispatch
// In the switch form, continue returns to the loop head, which does the same load and count that
// the threaded NEXT does.
#define NEXT() continue
#endif

void Machine::RunScan() {
#if KORVANE_THREADED_DISPATCH
  // One label per step code, in the order of Step::Code.
  static constexpr void* kCode[] = {
      &&L_kSetBit, &&L_kClearBit, &&L_kGetBit, &&L_kPutBit, &&L_kSkipIfBitSet,
      &&L_kSkipIfBitClear, &&L_kGoto, &&L_kGotoBack, &&L_kClear, &&L_kLoadA, &&L_kLoadANumber,
      &&L_kLoadB, &&L_kLoadBNumber, &&L_kLoadR, &&L_kLoadRNumber, &&L_kStoreR, &&L_kSub,
      &&L_kSkipIfLessOrEqual, &&L_kSkipIfGreaterOrEqual, &&L_kSkipIfGreater, &&L_kSkipIfEqual,
      &&L_kSkipIfLess, &&L_kSkipIfNotEqual, &&L_kInc, &&L_kAddR, &&L_kSubR, &&L_kMulR,
      &&L_kDivR, &&L_kModR, &&L_kEnd, &&L_kProbe, &&L_kKeep, &&L_kSubForced,
      &&L_kSetIfClear, &&L_kClearIfClear, &&L_kSetIfSet, &&L_kClearIfSet, &&L_kCopyBit,
      &&L_kJumpIfClear, &&L_kJumpIfSet, &&L_kLoadAB, &&L_kLoadABNumber, &&L_kLoadANumberB,
      &&L_kSubSkip,
  };
  // A table shorter or longer than Step::Code would send a code to the wrong handler, so the sizes
  // must match.
  static_assert(std::size(kCode) == Step::kCodeCount);
#endif
  const Step* const code = code_->Steps().data();
  uint8_t* const bits = bits_.data();
  int32_t* const variables = variables_.data();
  const uint8_t* const forcedBits = forced_.bits.data();
  // The registers live in locals during the scan. They are written back at finished, and before
  // each Trip because Trip throws.
  int32_t a = a_, b = b_, r = r_;
  uint64_t executed = 0;
  const uint64_t watchdog = watchdog_;
  const Step* pc = code;
  Step step;

#if KORVANE_THREADED_DISPATCH
  NEXT();
#else
  for (;;) {
    step = *pc++;
    executed += step.weight;
  dispatch:
    switch (step.code) {
#endif
HANDLER(kSetBit)
  bits[step.a] = 1;
  NEXT();
HANDLER(kClearBit)
  bits[step.a] = 0;
  NEXT();
HANDLER(kGetBit)
  bits[kAccumulatorSlot] = bits[step.a];
  NEXT();
HANDLER(kPutBit)
  bits[step.a] = bits[kAccumulatorSlot];
  NEXT();
HANDLER(kSkipIfBitSet)
  pc += bits[step.a];
  NEXT();
HANDLER(kSkipIfBitClear)
  pc += 1u - bits[step.a];
  NEXT();
HANDLER(kGoto)
  pc = code + step.a;
  NEXT();
HANDLER(kGotoBack)
  if (executed > watchdog) {
    a_ = a, b_ = b, r_ = r;
    Trip(executed, static_cast<uint32_t>(pc - 1 - code));
  }
  pc = code + step.a;
  NEXT();
HANDLER(kClear)
  variables[step.a] = 0;
  NEXT();
HANDLER(kLoadA)
  a = variables[step.a];
  NEXT();
HANDLER(kLoadANumber)
  a = static_cast<int32_t>(step.a);
  NEXT();
HANDLER(kLoadB)
  b = variables[step.a];
  NEXT();
HANDLER(kLoadBNumber)
  b = static_cast<int32_t>(step.a);
  NEXT();
HANDLER(kLoadR)
  r = variables[step.a];
  NEXT();
HANDLER(kLoadRNumber)
  r = static_cast<int32_t>(step.a);
  NEXT();
HANDLER(kStoreR)
  variables[step.a] = r;
  NEXT();
HANDLER(kSub) {
  // Exact: A - B of two 32-bit values always fits in 64 bits.
  const int64_t difference = int64_t{a} - int64_t{b};
  bits[kZeroSlot] = difference == 0;
  bits[kNegativeSlot] = difference < 0;
  // Carry is the unsigned borrow. For a = 1, b = 2: negative 1, carry 1. For a = -1, b = 1:
  // negative 1, carry 0, because 0xFFFFFFFF is not below 1.
  bits[kCarrySlot] = static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
  NEXT();
}
// This is kSub except that a forced flag bit is left as it is, so its forced value holds through
// the compare.
HANDLER(kSubForced) {
  const int64_t difference = int64_t{a} - int64_t{b};
  if (forcedBits[kZeroSlot] == 0) bits[kZeroSlot] = difference == 0;
  if (forcedBits[kNegativeSlot] == 0) bits[kNegativeSlot] = difference < 0;
  if (forcedBits[kCarrySlot] == 0) bits[kCarrySlot] = static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
  NEXT();
}
HANDLER(kSkipIfLessOrEqual)
  pc += bits[kZeroSlot] | bits[kNegativeSlot];
  NEXT();
HANDLER(kSkipIfGreaterOrEqual)
  pc += 1u - bits[kNegativeSlot];
  NEXT();
HANDLER(kSkipIfGreater)
  pc += 1u - (bits[kZeroSlot] | bits[kNegativeSlot]);
  NEXT();
HANDLER(kSkipIfEqual)
  pc += bits[kZeroSlot];
  NEXT();
HANDLER(kSkipIfLess)
  pc += bits[kNegativeSlot];
  NEXT();
HANDLER(kSkipIfNotEqual)
  pc += 1u - bits[kZeroSlot];
  NEXT();
HANDLER(kInc)
  variables[step.a] = static_cast<int32_t>(static_cast<uint32_t>(variables[step.a]) + 1u);
  NEXT();
HANDLER(kAddR)
  r = static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
  NEXT();
HANDLER(kSubR)
  r = static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
  NEXT();
HANDLER(kMulR)
  r = static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
  NEXT();
HANDLER(kDivR)
  // By 0: R stays. -2147483648 / -1 wraps to itself, which the processor would trap on.
  if (b != 0) r = b == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a / b;
  NEXT();
HANDLER(kModR)
  if (b != 0) r = b == -1 ? 0 : a % b;
  NEXT();
HANDLER(kKeep)
  NEXT();
// The fused pairs count two instructions; a skip that is taken passes over the second, which
// then does not count. The tested bit is read before the write, which may be the same bit.
HANDLER(kSetIfClear) {
  const uint8_t tested = bits[step.a];
  // The target is set only when the tested bit is clear; or-ing in 1 - tested leaves it as it was
  // otherwise.
  bits[step.b] |= static_cast<uint8_t>(1u - tested);
  // A set bit means the skip was taken, so one count comes off and the pair counts as one
  // instruction.
  executed -= tested;
  NEXT();
}
HANDLER(kClearIfClear) {
  const uint8_t tested = bits[step.a];
  bits[step.b] &= tested;
  executed -= tested;
  NEXT();
}
HANDLER(kSetIfSet) {
  const uint8_t tested = bits[step.a];
  bits[step.b] |= tested;
  executed -= 1u - tested;
  NEXT();
}
HANDLER(kClearIfSet) {
  const uint8_t tested = bits[step.a];
  bits[step.b] &= static_cast<uint8_t>(1u - tested);
  executed -= 1u - tested;
  NEXT();
}
HANDLER(kCopyBit)
  bits[kAccumulatorSlot] = bits[step.a];
  // The accumulator ends up holding the copied bit, as a separate get followed by a put would
  // leave it.
  bits[step.b] = bits[kAccumulatorSlot];
  NEXT();
HANDLER(kJumpIfClear) {
  const uint8_t tested = bits[step.a];
  executed -= tested;
  // A set bit skips over the jump, which then does not count; a clear bit takes the jump to
  // step.b.
  if (tested == 0) pc = code + step.b;
  NEXT();
}
HANDLER(kJumpIfSet) {
  const uint8_t tested = bits[step.a];
  executed -= 1u - tested;
  if (tested != 0) pc = code + step.b;
  NEXT();
}
HANDLER(kLoadAB)
  a = variables[step.a];
  b = variables[step.b];
  NEXT();
HANDLER(kLoadABNumber)
  a = variables[step.a];
  b = static_cast<int32_t>(step.b);
  NEXT();
HANDLER(kLoadANumberB)
  a = static_cast<int32_t>(step.a);
  b = variables[step.b];
  NEXT();
HANDLER(kSubSkip) {
  // Both compares are on signed 32-bit values, so they agree with the exact 64-bit difference that
  // kSub uses.
  const uint8_t zero = a == b, negative = a < b;  // A - B taken exactly
  bits[kZeroSlot] = zero;
  bits[kNegativeSlot] = negative;
  bits[kCarrySlot] = static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
  // The index is 0 for greater, 1 for less and 2 for equal, and bit index of step.b decides the
  // skip. With step.b = 0b011, greater and less skip and equal does not, so the step skips on not
  // equal.
  pc += (step.b >> (2u * zero + negative)) & 1u;
  NEXT();
}
HANDLER(kProbe) {
  const ProbeSite& site = probes_[step.a];
  // The bit is read before the replaced step runs. That step may itself be another probe, which
  // then records its bit in turn.
  probeValues_[step.a] = bits[site.bitSlot];
  step = site.original;
  // DISPATCH, not NEXT: pc stays put, and the weight already counted for this step is not added
  // again.
  DISPATCH();
}
HANDLER(kEnd)
  goto finished;
#if !KORVANE_THREADED_DISPATCH
      case Step::kCodeCount:
        break;
    }
  }
#endif
finished:
  a_ = a;
  b_ = b;
  r_ = r;
  // This catches a scan that passes the limit with no backward jump. Trip is given the index of
  // the kEnd step.
  if (executed > watchdog) Trip(executed, static_cast<uint32_t>(pc - 1 - code));
  // executed_ adds up the counted instructions over every scan.
  executed_ += executed;
}
#undef NEXT
#undef DISPATCH
#undef HANDLER
