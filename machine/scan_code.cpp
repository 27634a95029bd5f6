// From decoded instructions to steps: each instruction becomes its step, writes to forced
// slots become kKeep, and jumps point at steps.
#include "machine/scan_code.h"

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
  return std::size(kPairs) == Step::kEnd + 1;
}
static_assert(SameCodes(), "Step's first codes are Op's, in Op's order");

bool IsForcedBit(const ForcedSlots& forced, uint32_t slot) { return forced.bits[slot] != 0; }

// The step of one instruction, with writes to forced slots kept out.
Step PlainStep(const Op& op, const ForcedSlots& forced) {
  Step step{static_cast<Step::Code>(op.code), 1, op.operand, 0};
  switch (op.code) {
    case Op::kSetBit:
    case Op::kClearBit:
    case Op::kPutBit:
      if (IsForcedBit(forced, op.operand)) step.code = Step::kKeep;
      break;
    case Op::kGetBit:
      if (IsForcedBit(forced, kAccumulatorSlot)) step.code = Step::kKeep;
      break;
    case Op::kSub:
      if (IsForcedBit(forced, kCarrySlot) || IsForcedBit(forced, kZeroSlot) ||
          IsForcedBit(forced, kNegativeSlot)) {
        step.code = Step::kSubForced;
      }
      break;
    case Op::kClear:
    case Op::kStoreR:
    case Op::kInc:
      if (forced.variables[op.operand] != 0) step.code = Step::kKeep;
      break;
    case Op::kEnd:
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

}  // namespace

ScanCode::ScanCode(const Listing& listing, const ForcedSlots& forced,
                   std::span<const uint32_t> entries) {
  (void)entries;  // every instruction begins a step of its own
  const std::span<const Op> code = listing.Code();
  steps_.reserve(code.size());
  stepAt_.reserve(code.size());
  instructionOf_.reserve(code.size());
  for (uint32_t i = 0; i < code.size(); ++i) {
    stepAt_.push_back(static_cast<uint32_t>(steps_.size()));
    instructionOf_.push_back(i);
    steps_.push_back(PlainStep(code[i], forced));
  }
  for (Step& step : steps_) {
    if (step.code == Step::kGoto || step.code == Step::kGotoBack) step.a = stepAt_[step.a];
  }
}
