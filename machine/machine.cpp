// The scan loop: one switch per instruction over slots decoded beforehand, no name and no
// text in sight. Bits hold 0 or 1, so a skip adds the bit (or its inverse) to the counter.
#include "machine/machine.h"

#include <algorithm>
#include <string>

#include "vm/instruction_set.h"

Machine::Machine(const Listing& listing)
    : listing_(listing),
      code_(listing.Code().data()),
      bits_(listing.BitSlots(), 0),
      variables_(listing.VariableSlots(), 0) {}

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
  std::fill(probeValues_.begin(), probeValues_.end(), static_cast<uint8_t>(ProbeValue::kNotReached));
  const Op* const code = code_;
  uint8_t* const bits = bits_.data();
  int32_t* const variables = variables_.data();
  int32_t a = a_, b = b_, r = r_;
  uint64_t executed = 0;
  uint64_t backJumps = 0;
  size_t pc = 0;
  for (;;) {
    Op op = code[pc++];
    ++executed;
  dispatch:
    switch (op.code) {
      case Op::kSetBit: bits[op.operand] = 1; break;
      case Op::kClearBit: bits[op.operand] = 0; break;
      case Op::kGetBit: bits[kAccumulatorSlot] = bits[op.operand]; break;
      case Op::kPutBit: bits[op.operand] = bits[kAccumulatorSlot]; break;
      case Op::kSkipIfBitSet: pc += bits[op.operand]; break;
      case Op::kSkipIfBitClear: pc += 1u - bits[op.operand]; break;
      case Op::kGoto: pc = op.operand; break;
      case Op::kGotoBack:
        if (++backJumps > kMaxBackJumpsPerScan) {
          executed_ += executed;
          throw MachineFault("the scan jumped back more than " +
                             std::to_string(kMaxBackJumpsPerScan) + " times (listing line " +
                             std::to_string(listing_.LineOf(static_cast<uint32_t>(pc - 1))) +
                             "); the code loops");
        }
        pc = op.operand;
        break;
      case Op::kClear: variables[op.operand] = 0; break;
      case Op::kLoadA: a = variables[op.operand]; break;
      case Op::kLoadANumber: a = op.Number(); break;
      case Op::kLoadB: b = variables[op.operand]; break;
      case Op::kLoadBNumber: b = op.Number(); break;
      case Op::kLoadR: r = variables[op.operand]; break;
      case Op::kLoadRNumber: r = op.Number(); break;
      case Op::kStoreR: variables[op.operand] = r; break;
      case Op::kSub: {
        // Exact: A - B of two 32-bit values always fits in 64 bits.
        const int64_t difference = int64_t{a} - int64_t{b};
        bits[kZeroSlot] = difference == 0;
        bits[kNegativeSlot] = difference < 0;
        bits[kCarrySlot] = static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
        break;
      }
      case Op::kSkipIfLessOrEqual: pc += bits[kZeroSlot] | bits[kNegativeSlot]; break;
      case Op::kSkipIfGreaterOrEqual: pc += 1u - bits[kNegativeSlot]; break;
      case Op::kSkipIfGreater: pc += 1u - (bits[kZeroSlot] | bits[kNegativeSlot]); break;
      case Op::kSkipIfEqual: pc += bits[kZeroSlot]; break;
      case Op::kInc:
        variables[op.operand] =
            static_cast<int32_t>(static_cast<uint32_t>(variables[op.operand]) + 1u);
        break;
      case Op::kProbe: {
        const ProbeSite& site = probes_[op.operand];
        probeValues_[op.operand] = bits[site.bitSlot];
        op = site.original;
        goto dispatch;
      }
      case Op::kEnd:
        a_ = a;
        b_ = b;
        r_ = r;
        executed_ += executed - 1;  // the end is no instruction of the listing
        return;
    }
  }
}
