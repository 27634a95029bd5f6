// Runs a program's listing on the machine and its tree in the evaluator, scan by scan, and
// says where they first disagree; shared by the property tests and the fuzzer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "elements/plc.h"
#include "ladder_evaluator.h"
#include "listing_machine.h"
#include "listing_source.h"
#include "random_ladder.h"
#include "reader/format.h"
#include "test_support.h"

// Loads `program` in either format; false when it does not load.
inline bool LoadEither(LoadedProject& project, const std::string& program) {
  return IsFormat2_0(program) ? project.Load2_0(program) : project.Load(program);
}

// The divisor of timer delays that compiler mode uses: the file's CYCLE=, else 10000.
inline int32_t CycleOf(const LoadedProject& project) {
  const ELEM_TARGET* target = project.plc.SelectedTarget();
  return target != nullptr && target->cycleTime > 0 ? target->cycleTime : 10000;
}

// What a run saw after one scan, written out for a message.
inline std::string Mismatch(int scan, const std::string& what, const std::string& name,
                            int64_t listing, int64_t ladder, const std::string& program) {
  return "after scan " + std::to_string(scan) + " " + what + " " + name + " is " +
         std::to_string(listing) + " in the listing but " + std::to_string(ladder) +
         " in the ladder; program:\n" + program;
}

// Empty when the listing of `program` and its tree agree, every coil's bit and every
// counter's and MOVE destination's variable, after each of 50 to 200 scans of inputs that
// change now and then; otherwise what differed, where, and the program.
// `mutate`, when given, changes the listing before it runs: a deliberate fault.
inline std::string Disagreement(const std::string& program, ParallelBlocks blocks,
                                uint64_t inputSeed, std::string (*mutate)(std::string) = nullptr) {
  std::string text = ListingOf(program, blocks);
  if (mutate != nullptr) text = mutate(std::move(text));
  ListingMachine listing(text);
  LoadedProject project;
  if (!LoadEither(project, program)) return "the program did not load:\n" + program;
  LadderEvaluator ladder(project.plc.Program(),
                         blocks == ParallelBlocks::AsOr ? CycleOf(project) : 10000);

  // Inputs are the names no coil writes; both sides see the same values before each scan.
  std::vector<std::string> inputs;
  for (const std::string& name : ladder.ContactNames()) {
    if (!ladder.CoilNames().contains(name)) inputs.push_back(name);
  }
  SplitMix64 random(inputSeed);
  std::vector<bool> values(inputs.size());
  const int scans = 50 + static_cast<int>(random.Below(151));
  for (int scan = 1; scan <= scans; ++scan) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      if (random.Percent(20)) values[i] = !values[i];
      listing.SetBit(inputs[i], values[i]);
      ladder.SetBit(inputs[i], values[i]);
    }
    listing.RunScan();
    ladder.RunScan();
    for (const std::string& coil : ladder.CoilNames()) {
      if (listing.Bit(coil) != ladder.Bit(coil)) {
        return Mismatch(scan, "bit", coil, listing.Bit(coil), ladder.Bit(coil), program);
      }
    }
    for (const std::string& counted : ladder.CountedNames()) {
      if (listing.Variable(counted) != ladder.Variable(counted)) {
        return Mismatch(scan, "variable", counted, listing.Variable(counted),
                        ladder.Variable(counted), program);
      }
    }
  }
  return {};
}
