// What a compiled listing computes, checked against the element tree's own meaning: random
// programs run scan by scan on the machine and in the ladder evaluator, and after every scan
// every coil's bit and every counter's variable must agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "listing_semantics.h"
#include "random_ladder.h"
#include "test_support.h"

namespace {

// The console run's listing of programs of bits without PARALLEL: the machine runs listings
// the way the compiler writes them.
TEST(ListingSemantics, ProgramsWithoutParallelAgreeWithTheLadder) {
  for (uint64_t seed = 1; seed <= 3000; ++seed) {
    const std::string program = RandomLadderProgram(seed, false);
    const std::string problem = Disagreement(program, ParallelBlocks::AsSeries, seed * 7919);
    ASSERT_TRUE(problem.empty()) << "seed " << seed << ": " << problem;
  }
}

TEST(ListingSemantics, ProgramsWithOrBranchesAgreeWithTheLadder) {
  for (uint64_t seed = 1; seed <= 3000; ++seed) {
    const std::string program = RandomLadderProgram(seed, true);
    const std::string problem = Disagreement(program, ParallelBlocks::AsOr, seed * 7919);
    ASSERT_TRUE(problem.empty()) << "seed " << seed << ": " << problem;
  }
}

// Blocks nested as deep as the reader allows, parallel and series in turn, each with a branch
// of its own beside the deeper block.
TEST(ListingSemantics, DeepestNestingWithOrBranchesAgrees) {
  std::string program = "Korvane0.1\nPROGRAM\nRUNG\n";
  for (int depth = 0; depth < LineReader::kMaxBlockDepth; ++depth) {
    program += depth % 2 == 0 ? "PARALLEL\n" : "SERIES\n";
    program += depth % 3 == 0 ? "CONTACTS Xa 0\n" : depth % 3 == 1 ? "CONTACTS Xb 1\n" : "OSR\n";
  }
  program += "COIL Yq 0 0 0\n";
  for (int depth = 0; depth < LineReader::kMaxBlockDepth; ++depth) program += "END\n";
  program += "COIL Rm 0 0 0\nEND\n";
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    const std::string problem = Disagreement(program, ParallelBlocks::AsOr, seed);
    ASSERT_TRUE(problem.empty()) << problem.substr(0, 200);
  }
}

// The property has teeth: branches compiled as series are caught.
TEST(ListingSemantics, ParallelCompiledAsSeriesDisagrees) {
  uint64_t seed = 1;
  while (seed <= 200 &&
         Disagreement(RandomLadderProgram(seed, true), ParallelBlocks::AsSeries, seed).empty()) {
    ++seed;
  }
  EXPECT_LE(seed, 200u);
}

// Every element kind, nested blocks and a random cycle time, in both file formats (only the
// 2.0 format holds a retentive timer).
TEST(ListingSemantics, EveryElementKindAgreesWithTheLadder) {
  for (const bool format2_0 : {false, true}) {
    for (uint64_t seed = 1; seed <= 2000; ++seed) {
      const std::string program = RandomMachineProgram(seed, format2_0);
      const std::string problem = Disagreement(program, ParallelBlocks::AsOr, seed * 7919);
      ASSERT_TRUE(problem.empty()) << "seed " << seed << ": " << problem;
    }
  }
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The property has teeth for the elements that count and compute: a timer one scan late, a
// counter that never starts again, a compare off by one and a division that gives the
// remainder, each a one-word change to the listing, are caught.
TEST(ListingSemantics, CatchesTimersCountersComparesAndArithmeticOneOff) {
  struct Fault {
    const char* what;
    std::string (*mutate)(std::string);
  };
  const Fault faults[] = {
      {"a timer one scan late",
       [](std::string listing) {
         return Replaced(std::move(listing), "vmSkipIfFlagSet GT ; still counting",
                         "vmSkipIfFlagSet GE ; still counting");
       }},
      {"a counter that stops at its limit",
       [](std::string listing) {
         return Replaced(std::move(listing), "vmSkipIfFlagSet GT ; below the limit",
                         "vmSkipIfFlagSet GE ; below the limit");
       }},
      {"a retentive timer done one scan early",
       [](std::string listing) {
         return Replaced(std::move(listing), "vmSkipIfFlagSet LT ; done when count >= period + 1",
                         "vmSkipIfFlagSet LE ; done when count >= period + 1");
       }},
      {"a pulse that never ends",
       [](std::string listing) {
         return Replaced(std::move(listing), "vmSkipIfFlagSet GT ; the pulse goes on",
                         "vmSkipIfFlagSet GE ; the pulse goes on");
       }},
      {"a pulse restarted by an edge while it lasts",
       [](std::string listing) {
         return Replaced(std::move(listing), "vmSkipIfFlagSet LE ; idle", "vmSkipIfFlagSet GE ; idle");
       }},
      {"an up counter done one count early",
       [](std::string listing) {
         return Replaced(std::move(listing), "vmSkipIfFlagSet LT ; done when count >= preset",
                         "vmSkipIfFlagSet LE ; done when count >= preset");
       }},
      {"a down counter that starts at 0",
       [](std::string listing) {
         return Replaced(std::move(listing), "vmStoreR Ca ; power-up count",
                         "vmStoreR Unused ; power-up count");
       }},
      {"a reset that leaves a counter's count",
       [](std::string listing) {
         return Replaced(std::move(listing), "; count 0", "; count 0\nvmInc Ca ; ");
       }},
      {"LES passing on equal operands",
       [](std::string listing) {
         return Replaced(std::move(listing), "vmSkipIfFlagSet LT", "vmSkipIfFlagSet LE");
       }},
      {"DIV giving the remainder",
       [](std::string listing) { return Replaced(std::move(listing), "vmDivR", "vmModR"); }},
  };
  // The pulse timer's fault needs a pulse of three scans or more with an edge inside it that
  // reaches a coil: rarer than the others among the kinds a program mixes.
  constexpr uint64_t kSeeds = 1000;
  for (const Fault& fault : faults) {
    uint64_t seed = 1;
    while (seed <= kSeeds && Disagreement(RandomMachineProgram(seed, true), ParallelBlocks::AsOr,
                                          seed, fault.mutate).empty()) {
      ++seed;
    }
    EXPECT_LE(seed, kSeeds) << fault.what << " was not caught";
  }
}

}  // namespace
