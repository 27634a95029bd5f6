// Random listings written by hand, not by the compiler: every instruction of the table,
// weighted towards the pairs the machine fuses, labels anywhere and jumps.
#include "random_listing.h"

#include <vector>

#include "random_ladder.h"
#include "vm/instruction_set.h"

namespace {

// Storage bits $Bits0:#0 to #(kStorageBits - 1); the Bits Table at the end names exactly these, so
// the two must stay in step.
constexpr int kStorageBits = 6;
constexpr int kVariables = 3;

std::string RandomBit(SplitMix64& random) {
  // One draw over system and storage bits together: picks below the size of kSystemBits take that
  // system bit, and the rest count up from storage bit #0.
  const uint64_t pick = random.Below(std::size(kSystemBits) + kStorageBits);
  if (pick < std::size(kSystemBits)) return std::string(kSystemBits[pick].address);
  return "$Bits0:#" + std::to_string(pick - std::size(kSystemBits));
}

std::string RandomVariable(SplitMix64& random) { return "v" + std::to_string(random.Below(kVariables)); }

std::string RandomValue(SplitMix64& random) {
  // Half the operands are variables, half constants from the table below.
  if (random.Percent(50)) return RandomVariable(random);
  const int32_t values[] = {0, 1, -1, 7, 2147483647, -2147483647};
  return std::to_string(values[random.Below(std::size(values))]);
}

}  // namespace

std::string RandomListing(uint64_t seed, int count, bool backwardJumps) {
  SplitMix64 random(seed);
  // One to four labels, each set before a random position from 0 to count; position count lies
  // after the last instruction, and one position may hold several labels or none.
  const int labels = 1 + static_cast<int>(random.Below(4));
  std::vector<std::vector<int>> labelsAt(count + 1);
  for (int label = 0; label < labels; ++label) {
    labelsAt[random.Below(count + 1)].push_back(label);
  }
  const char* const conditions[] = {"LE", "GE", "GT", "EQ", "LT", "NE"};
  const char* const bitOps[] = {"vmSetBit", "vmClearBit", "vmGetBit", "vmPutBit",
                                "vmSkipIfBitSet", "vmSkipIfBitClear"};
  const char* const arithmetic[] = {"vmAddR", "vmSubR", "vmMulR", "vmDivR", "vmModR", "vmSub"};
  std::string text;
  for (int i = 0; i <= count; ++i) {
    for (const int label : labelsAt[i]) text += "L" + std::to_string(label) + ": ";
    // The extra pass writes only the labels that follow the last instruction.
    if (i == count) {
      if (!labelsAt[i].empty()) text += "\n";
      break;
    }
    // Weights out of 100: 55 bit operations, 7 jumps, 10 A or B loads, 6 flag skips, 6 arithmetic,
    // 4 vmLoadR, 12 variable writes.
    const uint64_t kind = random.Below(100);
    if (kind < 55) {
      text += std::string(bitOps[random.Below(std::size(bitOps))]) + " " + RandomBit(random);
    } else if (kind < 62) {
      std::vector<int> targets;
      // Forward-only jumps skip labels at position i, which stand before this very instruction and
      // would loop.
      for (int at = backwardJumps ? 0 : i + 1; at <= count; ++at) {
        targets.insert(targets.end(), labelsAt[at].begin(), labelsAt[at].end());
      }
      // With no label to reach, the -1 turns this slot into a vmSetBit, so the listing still holds
      // count instructions.
      if (targets.empty()) targets.push_back(-1);
      const int target = targets[random.Below(targets.size())];
      text += target < 0 ? "vmSetBit " + RandomBit(random) : "vmGoto L" + std::to_string(target);
    } else if (kind < 72) {
      text += std::string(random.Percent(50) ? "vmLoadA " : "vmLoadB ") + RandomValue(random);
    } else if (kind < 78) {
      text += "vmSkipIfFlagSet " + std::string(conditions[random.Below(std::size(conditions))]);
    } else if (kind < 84) {
      // These take no operand.
      text += std::string(arithmetic[random.Below(std::size(arithmetic))]) + " ";
    } else if (kind < 88) {
      text += "vmLoadR " + RandomValue(random);
    } else {
      const char* const writes[] = {"vmStoreR", "vmClear", "vmInc"};
      text += std::string(writes[random.Below(std::size(writes))]) + " " + RandomVariable(random);
    }
    text += " ; \n";
  }
  text += "\n;=== Bits Table ===\n";
  for (const SystemBit& bit : kSystemBits) {
    text += "; " + std::string(bit.name) + " = " + std::string(bit.address) + "\n";
  }
  for (int bit = 0; bit < kStorageBits; ++bit) {
    text += "; b" + std::to_string(bit) + " = $Bits0:#" + std::to_string(bit) + "\n";
  }
  return text;
}

