// Runs a program's listing in the interpreter and its tree in the evaluator, scan by scan, and
// says where they first disagree; shared by the property tests and the fuzzer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ladder_evaluator.h"
#include "listing_interpreter.h"
#include "listing_source.h"
#include "random_ladder.h"
#include "test_support.h"

inline constexpr int kScans = 12;

// Empty when the listing of `program` and its tree agree for kScans scans of random inputs;
// otherwise what differed, where, and the program.
inline std::string Disagreement(const std::string& program, ParallelBlocks blocks, uint64_t inputSeed) {
  ListingInterpreter listing(ListingOf(program, blocks));
  LoadedProject project;
  if (!project.Load(program)) return "the program did not load:\n" + program;
  LadderEvaluator ladder(project.plc.Program());

  // Inputs are the names no coil writes; both sides see the same values before each scan.
  std::vector<std::string> inputs;
  for (const std::string& name : ladder.ContactNames()) {
    if (!ladder.CoilNames().contains(name)) inputs.push_back(name);
  }
  SplitMix64 random(inputSeed);
  for (int scan = 1; scan <= kScans; ++scan) {
    for (const std::string& input : inputs) {
      const bool value = random.Percent(50);
      listing.SetBit(input, value);
      ladder.SetBit(input, value);
    }
    listing.RunScan();
    ladder.RunScan();
    for (const std::string& coil : ladder.CoilNames()) {
      if (listing.Bit(coil) != ladder.Bit(coil)) {
        return "after scan " + std::to_string(scan) + " bit " + coil + " is " +
               std::to_string(listing.Bit(coil)) + " in the listing but " +
               std::to_string(ladder.Bit(coil)) + " in the ladder; program:\n" + program;
      }
    }
  }
  return {};
}
