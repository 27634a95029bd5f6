// Deterministic random programs: of contacts, coils, open, short, one-shots and nested series
// and parallel blocks, or of every element kind.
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

// A program of every element kind (timers, counters, moves and compares among contacts,
// coils, one-shots and nested blocks) with a random CYCLE=. In the 0.1 format, or in the 2.0
// format, which alone holds the retentive and pulse timers, the up and down counters, resets,
// delays with units, the compares other than EQU and the arithmetic (with operands at the
// edges of the 32-bit range).
std::string RandomMachineProgram(uint64_t seed, bool format2_0);
