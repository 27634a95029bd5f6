// The fused decoding against the plain one, scan by scan: random listings written here (skips
// before pairs, jumps into pairs, loops, forcing, probes, a tight watchdog) and listings the
// compiler writes for random programs must leave every bit, variable, instruction count,
// probe and watchdog stop the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "listing_source.h"
#include "machine/listing.h"
#include "machine/machine.h"
#include "machine/scan_code.h"
#include "random_ladder.h"
#include "random_listing.h"
#include "vm/instruction_set.h"

namespace {

// Everything a scan leaves that a caller can see.
struct ScanResult {
  std::vector<int32_t> values;  // every bit, then every variable
  std::vector<int> probes;
  uint64_t executed = 0;
  std::optional<std::string> fault;
  friend bool operator==(const ScanResult&, const ScanResult&) = default;
};

ScanResult Observe(const Listing& listing, Machine& machine, const std::vector<uint32_t>& probes) {
  ScanResult result;
  for (uint32_t slot = 0; slot < listing.BitSlots(); ++slot) result.values.push_back(machine.Bit(slot));
  for (uint32_t slot = 0; slot < listing.VariableSlots(); ++slot) {
    result.values.push_back(machine.Variable(slot));
  }
  for (uint32_t probe = 0; probe < probes.size(); ++probe) {
    result.probes.push_back(static_cast<int>(machine.Probe(probe)));
  }
  result.executed = machine.InstructionsExecuted();
  return result;
}

// Runs `listing` on both decodings with the same inputs, forces and probes, and returns a
// description of the first scan where they differ ("" when none does).
std::string FirstDifference(const Listing& listing, uint64_t seed, int scans, bool tightWatchdog) {
  Machine plain(listing, Decoding::kPlain);
  Machine fused(listing, Decoding::kFused);
  SplitMix64 random(seed);
  std::vector<uint32_t> probes;
  if (tightWatchdog) {
    const uint64_t watchdog = listing.InstructionCount() / 2 + random.Below(40);
    plain.SetWatchdog(watchdog);
    fused.SetWatchdog(watchdog);
  }
  for (int scan = 0; scan < scans; ++scan) {
    const uint64_t event = random.Below(10);
    if (event == 0 && listing.BitSlots() > 0) {
      const Watched target{Watched::Kind::kBit, static_cast<uint32_t>(random.Below(listing.BitSlots())), ""};
      const int32_t value = static_cast<int32_t>(random.Below(2));
      plain.Force(target, value);
      fused.Force(target, value);
    } else if (event == 1 && listing.VariableSlots() > 0) {
      const Watched target{Watched::Kind::kVariable,
                           static_cast<uint32_t>(random.Below(listing.VariableSlots())), ""};
      const auto value = static_cast<int32_t>(random.Below(5)) - 2;
      plain.Force(target, value);
      fused.Force(target, value);
    } else if (event == 2) {
      plain.ReleaseAll();
      fused.ReleaseAll();
    } else if (event == 3) {
      const auto at = static_cast<uint32_t>(random.Below(listing.InstructionCount() + 1));
      const auto bit = static_cast<uint32_t>(random.Below(listing.BitSlots()));
      probes.push_back(plain.AddProbe(at, bit));
      fused.AddProbe(at, bit);
    }
    for (uint32_t slot = 0; slot < listing.BitSlots(); ++slot) {
      if (random.Percent(30)) {
        const bool value = random.Percent(50);
        plain.SetBit(slot, value);
        fused.SetBit(slot, value);
      }
    }
    ScanResult results[2];
    Machine* machines[2] = {&plain, &fused};
    for (int which = 0; which < 2; ++which) {
      std::optional<std::string> fault;
      try {
        machines[which]->Scan();
      } catch (const MachineFault& stopped) {
        fault = stopped.what();
      }
      results[which] = Observe(listing, *machines[which], probes);
      results[which].fault = fault;
    }
    if (!(results[0] == results[1])) {
      return "scan " + std::to_string(scan) + ": plain ran " + std::to_string(results[0].executed) +
             " (" + results[0].fault.value_or("no fault") + "), fused ran " +
             std::to_string(results[1].executed) + " (" + results[1].fault.value_or("no fault") +
             ")";
    }
  }
  return "";
}

TEST(FusedDecoding, RandomListingsRunAsThePlainDecoding) {
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    const std::string text = RandomListing(seed, 8 + static_cast<int>(seed % 60), true);
    const Listing listing = Listing::Decode(text);
    const std::string difference = FirstDifference(listing, seed, 30, seed % 3 == 0);
    EXPECT_EQ(difference, "") << "seed " << seed << "\n" << text;
  }
}

TEST(FusedDecoding, CompiledProgramsRunAsThePlainDecodingAndAreFused) {
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    const std::string text = ListingOf(RandomMachineProgram(seed, seed % 2 == 0), ParallelBlocks::AsOr);
    const Listing listing = Listing::Decode(text);
    EXPECT_EQ(FirstDifference(listing, seed, 40, false), "") << "seed " << seed << "\n" << text;
    // The compiler's code is full of the fused pairs: far fewer steps than instructions.
    const ForcedSlots none{std::vector<uint8_t>(listing.BitSlots()),
                           std::vector<uint8_t>(listing.VariableSlots())};
    const ScanCode plain(listing, none, {}, Decoding::kPlain);
    const ScanCode fused(listing, none, {}, Decoding::kFused);
    EXPECT_EQ(plain.Steps().size(), listing.Code().size());
    EXPECT_LT(fused.Steps().size() * 10, plain.Steps().size() * 8) << "seed " << seed;
  }
}

// The cases that need care, by hand: a skip before a pair must skip one instruction, a jump
// into the middle of a pair must land there, and a forced write is never fused away.
TEST(FusedDecoding, SkipsJumpsAndForcingAroundPairs) {
  const std::string table =
      "\n;=== Bits Table ===\n; $Bit = vmSysBits:#Bit\n; a = $Bits0:#0\n; b = $Bits0:#1\n"
      "; c = $Bits0:#2\n";
  const std::string listings[] = {
      // The skip passes over vmSkipIfBitSet alone; its vmSetBit then runs unguarded.
      "vmSkipIfBitSet $Bits0:#0 ; \nvmSkipIfBitSet $Bits0:#1 ; \nvmSetBit $Bits0:#2 ; \n",
      // A jump to the second instruction of what would be a pair.
      "vmSkipIfBitClear $Bits0:#0 ; \nvmGoto In ; \nvmGetBit $Bits0:#1 ; \n"
      "In: vmPutBit $Bits0:#2 ; \n",
      // A conditional jump over a pair, and a pair whose tested and written bit are one.
      "vmSkipIfBitSet $Bits0:#0 ; \nvmGoto End ; \nvmSkipIfBitClear $Bits0:#1 ; \n"
      "vmClearBit $Bits0:#1 ; \nvmSkipIfBitSet $Bits0:#2 ; \nvmSetBit $Bits0:#2 ; \nEnd: \n",
  };
  for (const std::string& code : listings) {
    const Listing listing = Listing::Decode(code + table);
    for (int inputs = 0; inputs < 8; ++inputs) {
      for (const bool forceC : {false, true}) {
        Machine plain(listing, Decoding::kPlain);
        Machine fused(listing, Decoding::kFused);
        for (Machine* machine : {&plain, &fused}) {
          int bit = 0;
          for (const char* name : {"a", "b", "c"}) {
            machine->SetBit(listing.FindBit(name)->slot, ((inputs >> bit++) & 1) != 0);
          }
          if (forceC) machine->Force(*listing.FindBit("c"), 0);
          machine->Scan();
        }
        for (uint32_t slot = 0; slot < listing.BitSlots(); ++slot) {
          EXPECT_EQ(plain.Bit(slot), fused.Bit(slot)) << code << "inputs " << inputs;
        }
        EXPECT_EQ(plain.InstructionsExecuted(), fused.InstructionsExecuted()) << code;
      }
    }
  }
}

}  // namespace
