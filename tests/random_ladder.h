// Deterministic random 0.1 programs of the ladder subset the evaluator models: contacts,
// coils, open, short, one-shots, and nested series and parallel blocks.
#pragma once
#include <cstdint>
#include <string>

// The splitmix64 sequence: the same numbers on every machine and library.
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // Uniform enough in [0, bound) for test data; bound > 0.
  uint64_t Below(uint64_t bound) { return Next() % bound; }
  bool Percent(uint64_t percent) { return Below(100) < percent; }

 private:
  uint64_t state_;
};

// A program text: header line, PROGRAM, one to four rungs, no I/O list. Without
// `withParallel` no PARALLEL block appears.
std::string RandomLadderProgram(uint64_t seed, bool withParallel);
