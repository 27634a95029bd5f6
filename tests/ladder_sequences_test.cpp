// Scripted scans with the outputs written out by hand: each element's meaning over time, on
// the ladder evaluator and on the listing compiled from the same text, so the two cannot
// agree on a shared mistake.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ladder_evaluator.h"
#include "listing_machine.h"
#include "listing_semantics.h"
#include "listing_source.h"
#include "test_support.h"

namespace {

// Inputs Xa and Xb, output Yq. A script is scans separated by blanks, each "ab:q": the two
// inputs written before the scan and Yq read after it.
struct Sequence {
  // Printed with a failure from either machine.
  const char* what;
  // Rung text only; ProgramOf adds the header and a closing rung.
  const char* rungs;
  // Also the expected trace: "10:1" sets Xa, clears Xb and expects Yq on after the scan.
  const char* script;
};

// In the second case, "01:1" has Xa clear so the negated contact passes and sets Rm, and Xb set
// lets power reach Yq.
const Sequence kSeriesSequences[] = {
    {"contact passes power while its bit is set", "RUNG\nCONTACTS Xa 0\nCOIL Yq 0 0 0\nEND",
     "00:0 10:1 11:1 01:0"},
    {"negated contact and a coil passing power on",
     "RUNG\nCONTACTS Xa 1\nCOIL Rm 0 0 0\nCONTACTS Xb 0\nCOIL Yq 0 0 0\nEND",
     "00:0 01:1 11:0 10:0 01:1"},
    {"negated coil", "RUNG\nCONTACTS Xa 0\nCOIL Yq 1 0 0\nEND", "00:1 10:0 00:1"},
    {"set-only and reset-only coils latch, whatever the name's case",
     "RUNG\nCONTACTS Xa 0\nCOIL yq 0 1 0\nEND\nRUNG\nCONTACTS Xb 0\nCOIL YQ 0 0 1\nEND",
     "00:0 10:1 00:1 01:0 00:0 11:0"},
    {"a contact reads a coil written earlier in the same scan",
     "RUNG\nCONTACTS Xa 0\nCOIL Rm 0 0 0\nEND\nRUNG\nCONTACTS rM 0\nCOIL Yq 0 0 0\nEND",
     "10:1 00:0 10:1"},
    {"open interrupts, short passes",
     "RUNG\nCONTACTS Xa 0\nSHORT\nCOIL Yq 0 0 0\nOPEN\nCOIL Rm 0 0 0\nEND", "10:1 00:0 10:1"},
    {"rising one-shot passes power for one scan", "RUNG\nCONTACTS Xa 0\nOSR\nCOIL Yq 0 0 0\nEND",
     "00:0 10:1 10:0 00:0 10:1"},
    {"falling one-shot passes power for one scan", "RUNG\nCONTACTS Xa 0\nOSF\nCOIL Yq 0 0 0\nEND",
     "10:0 10:0 00:1 00:0 10:0 00:1"},
    {"each one-shot remembers its own power",
     "RUNG\nCONTACTS Xa 0\nOSR\nCOIL Rm 0 0 0\nEND\nRUNG\nCONTACTS Xb 0\nOSR\nCOIL Yq 0 0 0\nEND",
     "10:0 11:1 11:0 00:0 01:1"},
};

// In the nested case, "00:1" passes through the second branch, whose negated contacts see both
// bits clear, and "10:0" fails both: the inner block has neither Xb nor OPEN, and Xa blocks the
// negated contact.
const Sequence kParallelSequences[] = {
    {"parallel contacts are an OR",
     "RUNG\nPARALLEL\nCONTACTS Xa 0\nCONTACTS Xb 0\nEND\nCOIL Yq 0 0 0\nEND",
     "00:0 10:1 01:1 11:1 00:0"},
    {"two parallel coils at the end of a rung both take the rung's power",
     "RUNG\nCONTACTS Xa 0\nPARALLEL\nCOIL Rm 1 0 0\nCOIL Yq 0 0 0\nEND\nEND",
     "10:1 00:0 11:1"},
    {"a coil inside a branch takes the branch's power",
     "RUNG\nCONTACTS Xa 0\nPARALLEL\nSERIES\nCONTACTS Xb 0\nCOIL Yq 0 0 0\nEND\nSHORT\nEND\n"
     "END",
     "10:0 11:1 01:0 11:1"},
    {"a one-shot inside a branch",
     "RUNG\nPARALLEL\nSERIES\nCONTACTS Xa 0\nOSR\nEND\nCONTACTS Xb 0\nEND\nCOIL Yq 0 0 0\nEND",
     "10:1 10:0 11:1 10:0 00:0 10:1"},
    {"a parallel inside a series inside a parallel",
     "RUNG\nPARALLEL\nSERIES\nCONTACTS Xa 0\nPARALLEL\nCONTACTS Xb 0\nOPEN\nEND\nEND\n"
     "SERIES\nCONTACTS Xa 1\nCONTACTS Xb 1\nEND\nEND\nCOIL Yq 0 0 0\nEND",
     "00:1 10:0 01:0 11:1 00:1"},
    {"a parallel block without branches has none powered",
     "RUNG\nCONTACTS Xa 0\nPARALLEL\nEND\nCOIL Yq 0 0 0\nEND", "10:0 00:0"},
};

// Rebuilds the script from each scan's first three characters plus the bit seen, so the trace
// equals the script exactly when every output matches; one template drives both the evaluator and
// the listing machine.
template <typename Machine>
std::string Trace(Machine& machine, const std::string& script) {
  std::istringstream scans(script);
  std::string scan, trace;
  while (scans >> scan) {
    machine.SetBit("Xa", scan[0] == '1');
    machine.SetBit("Xb", scan[1] == '1');
    machine.RunScan();
    if (!trace.empty()) trace += ' ';
    trace += scan.substr(0, 3) + (machine.Bit("Yq") ? '1' : '0');
  }
  return trace;
}

// A last rung that never has power names all three bits, so that the bits table has them.
std::string ProgramOf(const Sequence& sequence) {
  // The added rung starts with OPEN, so it never has power, and its coil is set-only, so unpowered
  // it leaves Yq alone instead of writing it false.
  return std::string("Korvane0.1\nPROGRAM\n") + sequence.rungs +
         "\nRUNG\nOPEN\nCONTACTS Xa 0\nCONTACTS Xb 0\nCOIL Yq 0 1 0\nEND\n";
}

// Both machines are built from the same program text and must each reproduce the script on their
// own.
void ExpectScript(const Sequence& sequence, ParallelBlocks blocks) {
  const std::string program = ProgramOf(sequence);
  LoadedProject project;
  // ASSERT_TRUE returns from this function only, so the test's loop goes on to the next sequence.
  ASSERT_TRUE(project.Load(program)) << sequence.what;
  // These scripts use no timers, so the cycle passed here does not affect them.
  LadderEvaluator ladder(project.plc.Program(), 10000);
  EXPECT_EQ(Trace(ladder, sequence.script), sequence.script) << "ladder: " << sequence.what;
  ListingMachine listing(ListingOf(program, blocks));
  EXPECT_EQ(Trace(listing, sequence.script), sequence.script) << "listing: " << sequence.what;
}

// Only the series cases run in this mode; the PARALLEL cases run with ParallelBlocks::AsOr alone.
TEST(LadderSequences, SeriesElementsOnTodaysListing) {
  for (const Sequence& sequence : kSeriesSequences) ExpectScript(sequence, ParallelBlocks::AsSeries);
}

TEST(LadderSequences, EveryElementWithOrBranches) {
  for (const Sequence& sequence : kSeriesSequences) ExpectScript(sequence, ParallelBlocks::AsOr);
  for (const Sequence& sequence : kParallelSequences) ExpectScript(sequence, ParallelBlocks::AsOr);
}

// The elements that count scans, in compiler mode at CYCLE=10000, so a delay of 20000 is a
// period of 2 scans: Xa before each scan, and the value read after it.
struct Timed {
  const char* what;
  const char* program;
  // One entry per scan; each gives one reading after the scan.
  std::vector<int> xa;
  const char* read;  // a bit, or a variable
  std::vector<int> expected;
};

// In the off-delay restart case, Xa 1,0,1,0,0,0 gives on, on for one unpowered scan, on again with
// power, then two more on scans for P=2 before off.
const Timed kTimed[] = {
    {"on-delay: on from the P-th scan of continuous power, off with the power",
     "Korvane0.1\nCYCLE=10000\nPROGRAM\nRUNG\nCONTACTS Xa 0\nTON T1 20000\nCOIL Ya 0 0 0\nEND\n",
     {1, 1, 1, 1, 0, 1}, "Ya", {0, 0, 1, 1, 0, 0}},
    {"on-delay with a period of 0 (a delay below one cycle) follows the power",
     "Korvane0.1\nCYCLE=10000\nPROGRAM\nRUNG\nCONTACTS Xa 0\nTON T1 9999\nCOIL Ya 0 0 0\nEND\n",
     {1, 0, 1, 1}, "Ya", {1, 0, 1, 1}},
    {"off-delay: on with the power and for P scans after it, off at power-up",
     "Korvane0.1\nCYCLE=10000\nPROGRAM\nRUNG\nCONTACTS Xa 0\nTOF T1 20000\nCOIL Ya 0 0 0\nEND\n",
     {0, 0, 1, 0, 0, 0, 0, 0}, "Ya", {0, 0, 1, 1, 1, 0, 0, 0}},
    {"off-delay: power back before the period ends starts it again",
     "Korvane0.1\nCYCLE=10000\nPROGRAM\nRUNG\nCONTACTS Xa 0\nTOF T1 20000\nCOIL Ya 0 0 0\nEND\n",
     {1, 0, 1, 0, 0, 0}, "Ya", {1, 1, 1, 1, 1, 0}},
    {"retentive: keeps its count while unpowered and stays done without power",
     "Korvane2.0\nTARGET\nCYCLE=10000\nIO_LIST\nEND\nEND\nPROGRAM\nRUNG\nCONTACTS Xa normal\n"
     "RTO T1 20000\nCOIL Ya False False False\nEND\nEND\n",
     {1, 0, 1, 0, 1, 1, 0, 1}, "Ya", {0, 0, 0, 0, 1, 1, 1, 1}},
    {"counter: counts rising edges from 0 to its limit, then starts again at 0",
     "Korvane0.1\nCYCLE=10000\nPROGRAM\nRUNG\nCONTACTS Xa 0\nCTC C1 2\nEND\n",
     {1, 0, 1, 0, 1, 0, 1, 1}, "C1", {1, 1, 2, 2, 0, 0, 1, 1}},
    {"counter: passes its power on unchanged",
     "Korvane0.1\nCYCLE=10000\nPROGRAM\nRUNG\nCONTACTS Xa 0\nCTC C1 2\nCOIL Ya 0 0 0\nEND\n",
     {1, 1, 0, 1, 0}, "Ya", {1, 1, 0, 1, 0}},
};

// A bit is pushed as 0 or 1, so bits and variables compare against the same list of ints.
template <typename Machine>
std::vector<int> Observe(Machine& machine, const Timed& timed, bool variable) {
  std::vector<int> seen;
  for (const int xa : timed.xa) {
    machine.SetBit("Xa", xa != 0);
    machine.RunScan();
    seen.push_back(variable ? machine.Variable(timed.read) : machine.Bit(timed.read));
  }
  return seen;
}

TEST(LadderSequences, TimersAndCounterScanByScan) {
  for (const Timed& timed : kTimed) {
    // The cases read counters named with C and bits named with Y, so the first letter picks which
    // reading to use.
    const bool variable = timed.read[0] == 'C';
    LoadedProject project;
    ASSERT_TRUE(LoadEither(project, timed.program)) << timed.what;
    LadderEvaluator ladder(project.plc.Program(), CycleOf(project));
    EXPECT_EQ(Observe(ladder, timed, variable), timed.expected) << "ladder: " << timed.what;
    ListingMachine listing(ListingOf(timed.program, ParallelBlocks::AsOr));
    EXPECT_EQ(Observe(listing, timed, variable), timed.expected) << "listing: " << timed.what;
  }
}

}  // namespace
