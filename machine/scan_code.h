// The code the scan loop runs, made from a listing's decoded instructions by one pass: writes
// to forced slots patched out, probes given steps of their own, and the pairs the compiler
// emits most fused into one step each. The plain decoding (Op) stays as it is for every other
// pass; only the machine runs this form.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "machine/listing.h"

struct Step {
  enum Code : uint8_t {
    // One per Op::Code, with the same value and meaning.
    kSetBit, kClearBit, kGetBit, kPutBit, kSkipIfBitSet, kSkipIfBitClear,
    kGoto, kGotoBack, kClear, kLoadA, kLoadANumber, kLoadB, kLoadBNumber, kLoadR,
    kLoadRNumber, kStoreR, kSub, kSkipIfLessOrEqual, kSkipIfGreaterOrEqual, kSkipIfGreater,
    kSkipIfEqual, kSkipIfLess, kSkipIfNotEqual, kInc, kAddR, kSubR, kMulR, kDivR, kModR,
    kEnd,
    // The machine's own.
    kProbe,      // a: the probe; records its bit, then runs the step it stands in for
    kKeep,       // an instruction that would write a forced slot: does nothing
    kSubForced,  // vmSub beside a forced status bit: sets only the others
    // Fused pairs (weight 2): a bit test that guards a set or a clear becomes a branch-free bit
    // operation, a test that guards a forward vmGoto a conditional jump. a: the tested bit.
    kSetIfClear,    // vmSkipIfBitSet a; vmSetBit b
    kClearIfClear,  // vmSkipIfBitSet a; vmClearBit b
    kSetIfSet,      // vmSkipIfBitClear a; vmSetBit b
    kClearIfSet,    // vmSkipIfBitClear a; vmClearBit b
    kCopyBit,       // vmGetBit a; vmPutBit b
    kJumpIfClear,   // vmSkipIfBitSet a; vmGoto b (forward; b a step)
    kJumpIfSet,     // vmSkipIfBitClear a; vmGoto b
    kLoadAB,        // vmLoadA a; vmLoadB b (variables)
    kLoadABNumber,  // vmLoadA a; vmLoadB b (a variable, then a number)
    kLoadANumberB,  // vmLoadA a; vmLoadB b (a number, then a variable)
    kSubSkip,       // vmSub; vmSkipIfFlagSet: b, bit 2 * zero + negative, says whether to skip
    kCodeCount,
  };
  Code code = kEnd;
  uint8_t weight = 1;  // instructions of the listing it runs
  uint32_t a = 0;      // as the code says: a slot, a step index or a number
  uint32_t b = 0;      // the second instruction's operand of a fused pair
};

// Plain: one step per instruction, as the listing reads. Fused: the same code with pairs
// fused; every result, instruction count and watchdog stop is the plain decoding's.
enum class Decoding : uint8_t { kFused, kPlain };

// Which slots are forced: 1 per forced bit or variable slot.
struct ForcedSlots {
  std::vector<uint8_t> bits;
  std::vector<uint8_t> variables;
};

class ScanCode {
 public:
  static constexpr uint32_t kInside = UINT32_MAX;

  // The steps of `listing`'s code with `forced` slots kept from its writes; every instruction
  // of `entries` begins a step of its own (the end of the code included).
  ScanCode(const Listing& listing, const ForcedSlots& forced, std::span<const uint32_t> entries,
           Decoding decoding = Decoding::kFused);

  std::span<const Step> Steps() const { return steps_; }
  std::span<Step> Steps() { return steps_; }
  // The step that begins at instruction `instruction` (InstructionCount() for the end), or
  // kInside for an instruction inside a step that began before it.
  uint32_t StepAt(uint32_t instruction) const { return stepAt_[instruction]; }
  // The first instruction of step `step`.
  uint32_t InstructionOf(uint32_t step) const { return instructionOf_[step]; }

 private:
  std::vector<Step> steps_;
  std::vector<uint32_t> stepAt_;         // per instruction of the code, the closing kEnd pair too
  std::vector<uint32_t> instructionOf_;  // per step
};
