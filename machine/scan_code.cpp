// From decoded instructions to steps: each instruction becomes its step, writes to forced
// slots become kKeep, the commonest pairs become one step, and jumps point at steps.
#include "machine/scan_code.h"

#include <optional>

#include "vm/instruction_set.h"

namespace {

// A plain step has the code of its instruction.
constexpr bool SameCodes() {
  constexpr std::pair<Op::Code, Step::Code> kPairs[] = {
      {Op::kSetBit, Step::kSetBit}, {Op::kClearBit, Step::kClearBit},
      {Op::kGetBit, Step::kGetBit}, {Op::kPutBit, Step::kPutBit},
      {Op::kSkipIfBitSet, Step::kSkipIfBitSet}, {Op::kSkipIfBitClear, Step::kSkipIfBitClear},
      {Op::kGoto, Step::kGoto}, {Op::kGotoBack, Step::kGotoBack}, {Op::kClear, Step::kClear},
      {Op::kLoadA, Step::kLoadA}, {Op::kLoadANumber, Step::kLoadANumber},
      {Op::kLoadB, Step::kLoadB}, {Op::kLoadBNumber, Step::kLoadBNumber},
      {Op::kLoadR, Step::kLoadR}, {Op::kLoadRNumber, Step::kLoadRNumber},
      {Op::kStoreR, Step::kStoreR}, {Op::kSub, Step::kSub},
      {Op::kSkipIfLessOrEqual, Step::kSkipIfLessOrEqual},
      {Op::kSkipIfGreaterOrEqual, Step::kSkipIfGreaterOrEqual},
      {Op::kSkipIfGreater, Step::kSkipIfGreater}, {Op::kSkipIfEqual, Step::kSkipIfEqual},
      {Op::kSkipIfLess, Step::kSkipIfLess}, {Op::kSkipIfNotEqual, Step::kSkipIfNotEqual},
      {Op::kInc, Step::kInc}, {Op::kAddR, Step::kAddR}, {Op::kSubR, Step::kSubR},
      {Op::kMulR, Step::kMulR}, {Op::kDivR, Step::kDivR}, {Op::kModR, Step::kModR},
      {Op::kEnd, Step::kEnd},
  };
  for (const auto& [op, step] : kPairs) {
    if (static_cast<int>(op) != static_cast<int>(step)) return false;
  }
  // The count must equal kEnd + 1, the number of plain codes, so a code added to Step before kEnd
  // without a pair here fails the assertion.
  return std::size(kPairs) == Step::kEnd + 1;
}
static_assert(SameCodes(), "Step's first codes are Op's, in Op's order");

bool IsForcedBit(const ForcedSlots& forced, uint32_t slot) { return forced.bits[slot] != 0; }

// The step of one instruction, with writes to forced slots kept out.
[[gnu::always_inline]] inline Step PlainStep(const Op& op, const ForcedSlots& forced) {
  // The cast keeps the meaning because the plain codes match Op's, as asserted above. Weight 1
  // counts the one listing instruction, and b stays 0.
  Step step{static_cast<Step::Code>(op.code), 1, op.operand, 0};
  switch (op.code) {
    case Op::kSetBit:
    case Op::kClearBit:
    case Op::kPutBit:
      // The operand is the bit written. When that bit is forced, the write becomes kKeep, so the
      // forced value lasts through the scan.
      if (IsForcedBit(forced, op.operand)) step.code = Step::kKeep;
      break;
    case Op::kGetBit:
      // kGetBit is dropped when the bit at kAccumulatorSlot is forced, since that is the bit it
      // writes.
      if (IsForcedBit(forced, kAccumulatorSlot)) step.code = Step::kKeep;
      break;
    case Op::kSub:
      // If any of the three status bits is forced, vmSub becomes kSubForced rather than kKeep,
      // because the status bits that are not forced must still be set.
      if (IsForcedBit(forced, kCarrySlot) || IsForcedBit(forced, kZeroSlot) ||
          IsForcedBit(forced, kNegativeSlot)) {
        step.code = Step::kSubForced;
      }
      break;
    case Op::kClear:
    case Op::kStoreR:
    case Op::kInc:
      // These write the variable named by their operand.
      if (forced.variables[op.operand] != 0) step.code = Step::kKeep;
      break;
    case Op::kEnd:
      // Weight 0 keeps the closing kEnd out of the count of listing instructions.
      step.weight = 0;  // no instruction of the listing
      break;
    case Op::kSkipIfBitSet: case Op::kSkipIfBitClear: case Op::kGoto: case Op::kGotoBack:
    case Op::kLoadA: case Op::kLoadANumber: case Op::kLoadB: case Op::kLoadBNumber:
    case Op::kLoadR: case Op::kLoadRNumber: case Op::kSkipIfLessOrEqual:
    case Op::kSkipIfGreaterOrEqual: case Op::kSkipIfGreater: case Op::kSkipIfEqual:
    case Op::kSkipIfLess: case Op::kSkipIfNotEqual: case Op::kAddR: case Op::kSubR:
    case Op::kMulR: case Op::kDivR: case Op::kModR:
      break;
  }
  return step;
}

[[gnu::always_inline]] inline bool IsSkip(Step::Code code) {
  switch (code) {
    // kSubSkip counts as a skip because its second half is one, so the step after it must stay a
    // single instruction.
    case Step::kSubSkip:
    case Step::kSkipIfBitSet: case Step::kSkipIfBitClear: case Step::kSkipIfLessOrEqual:
    case Step::kSkipIfGreaterOrEqual: case Step::kSkipIfGreater: case Step::kSkipIfEqual:
    case Step::kSkipIfLess: case Step::kSkipIfNotEqual:
      return true;
    default:
      return false;
  }
}

// Whether a condition holds, for each outcome of vmSub: bit 2 * $zero + $negative.
std::optional<uint32_t> ConditionTable(Step::Code skip) {
  // The bit index is 2 * zero + negative: a zero result gives bit 2, a negative one bit 1, and
  // neither gives bit 0. For example, kSkipIfLessOrEqual is 6, so it skips after a zero or
  // negative result.
  constexpr uint32_t kZero = 1u << 2, kNegative = 1u << 1, kPositive = 1u << 0;
  switch (skip) {
    case Step::kSkipIfLessOrEqual: return kZero | kNegative;
    case Step::kSkipIfGreaterOrEqual: return kZero | kPositive;
    case Step::kSkipIfGreater: return kPositive;
    case Step::kSkipIfEqual: return kZero;
    case Step::kSkipIfLess: return kNegative;
    case Step::kSkipIfNotEqual: return kNegative | kPositive;
    default: return std::nullopt;
  }
}

// The step that runs `first` then `second`, when one exists. Both are plain steps with
// forcing applied, so a write kept from a forced slot (kKeep) is never fused.
[[gnu::always_inline]] inline std::optional<Step> Fused(const Step& first, const Step& second) {
  // Weight 2 makes the fused step count both listing instructions, so instruction counts match the
  // plain decoding. a is the first operand and b the second.
  const auto pair = [&](Step::Code code) { return Step{code, 2, first.a, second.a}; };
  switch (first.code) {
    case Step::kSkipIfBitSet:
      if (second.code == Step::kSetBit) return pair(Step::kSetIfClear);
      if (second.code == Step::kClearBit) return pair(Step::kClearIfClear);
      if (second.code == Step::kGoto) return pair(Step::kJumpIfClear);
      return std::nullopt;
    case Step::kSkipIfBitClear:
      if (second.code == Step::kSetBit) return pair(Step::kSetIfSet);
      if (second.code == Step::kClearBit) return pair(Step::kClearIfSet);
      if (second.code == Step::kGoto) return pair(Step::kJumpIfSet);
      return std::nullopt;
    case Step::kGetBit:
      if (second.code == Step::kPutBit) return pair(Step::kCopyBit);
      return std::nullopt;
    case Step::kLoadA:
      if (second.code == Step::kLoadB) return pair(Step::kLoadAB);
      if (second.code == Step::kLoadBNumber) return pair(Step::kLoadABNumber);
      return std::nullopt;
    case Step::kLoadANumber:
      if (second.code == Step::kLoadB) return pair(Step::kLoadANumberB);
      return std::nullopt;
    case Step::kSub:
      // Only the comparison skips fuse with vmSub. The second code picks the table, which is
      // carried in b; a is left 0.
      if (const std::optional<uint32_t> table = ConditionTable(second.code)) {
        return Step{Step::kSubSkip, 2, 0, *table};
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// Instructions a step must begin at: jump targets, `entries` and the closing kEnd pair.
std::vector<bool> StepStarts(std::span<const Op> code, std::span<const uint32_t> entries) {
  std::vector<bool> starts(code.size(), false);
  for (const Op& op : code) {
    // A jump target must begin a step, so a jump always lands on a step's start. A jump operand
    // past the code marks nothing.
    if ((op.code == Op::kGoto || op.code == Op::kGotoBack) && op.operand < code.size()) {
      starts[op.operand] = true;
    }
  }
  for (const uint32_t entry : entries) {
    if (entry < code.size()) starts[entry] = true;
  }
  // The last two instructions always begin steps, so the closing kEnd never fuses with the
  // instruction before it. This needs the code to hold at least two instructions.
  starts[code.size() - 1] = starts[code.size() - 2] = true;
  return starts;
}

}  // namespace

ScanCode::ScanCode(const Listing& listing, const ForcedSlots& forced,
                   std::span<const uint32_t> entries, Decoding decoding) {
  const std::span<const Op> code = listing.Code();
  const std::vector<bool> starts = StepStarts(code, entries);
  steps_.reserve(code.size());
  stepAt_.reserve(code.size());
  instructionOf_.reserve(code.size());
  // A skip passes over one step, so the step after an unfused skip holds one instruction.
  bool afterSkip = false;
  for (uint32_t i = 0; i < code.size(); ++i) {
    // Each instruction's step index is recorded before fusing, so the first of a pair maps to the
    // fused step.
    stepAt_.push_back(static_cast<uint32_t>(steps_.size()));
    // This runs once per loop pass, and each pass makes exactly one step.
    instructionOf_.push_back(i);
    Step step = PlainStep(code[i], forced);
    // Fusing needs the next instruction to begin no step, since fusing a jump target or entry
    // would hide it. It also needs this step not to follow an unfused skip, which passes over
    // exactly one step. Example: vmSkipIfBitSet 3 then vmSetBit 5 becomes kSetIfClear with a=3,
    // b=5 and weight 2.
    if (decoding == Decoding::kFused && !afterSkip && i + 1 < code.size() && !starts[i + 1]) {
      if (const std::optional<Step> pair = Fused(step, PlainStep(code[i + 1], forced))) {
        step = *pair;
        // The second instruction lies inside the fused step: kInside marks it, and ++i passes over
        // it.
        stepAt_.push_back(kInside);
        ++i;
      }
    }
    // This is judged on the final step, so kSubSkip still guards the step after it, while
    // kSetIfClear and the other fused bit steps do not.
    afterSkip = IsSkip(step.code);
    steps_.push_back(step);
  }
  // Jump operands are turned from instruction numbers into step numbers only after every step
  // exists, because forward targets have no step yet during the first loop. Since targets begin
  // steps, stepAt_ gives them a real step, not kInside.
  for (Step& step : steps_) {
    if (step.code == Step::kGoto || step.code == Step::kGotoBack) step.a = stepAt_[step.a];
    if (step.code == Step::kJumpIfClear || step.code == Step::kJumpIfSet) step.b = stepAt_[step.b];
  }
}
