// Scripted scans with the outputs written out by hand: each element's meaning over time, on
// the ladder evaluator and on the listing compiled from the same text, so the two cannot
// agree on a shared mistake.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ladder_evaluator.h"
#include "listing_interpreter.h"
#include "listing_source.h"
#include "test_support.h"

namespace {

// Inputs Xa and Xb, output Yq. A script is scans separated by blanks, each "ab:q": the two
// inputs written before the scan and Yq read after it.
struct Sequence {
  const char* what;
  const char* rungs;
  const char* script;
};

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
  return std::string("Korvane0.1\nPROGRAM\n") + sequence.rungs +
         "\nRUNG\nOPEN\nCONTACTS Xa 0\nCONTACTS Xb 0\nCOIL Yq 0 1 0\nEND\n";
}

void ExpectScript(const Sequence& sequence, ParallelBlocks blocks) {
  const std::string program = ProgramOf(sequence);
  LoadedProject project;
  ASSERT_TRUE(project.Load(program)) << sequence.what;
  LadderEvaluator ladder(project.plc.Program());
  EXPECT_EQ(Trace(ladder, sequence.script), sequence.script) << "ladder: " << sequence.what;
  ListingInterpreter listing(ListingOf(program, blocks));
  EXPECT_EQ(Trace(listing, sequence.script), sequence.script) << "listing: " << sequence.what;
}

TEST(LadderSequences, SeriesElementsOnTodaysListing) {
  for (const Sequence& sequence : kSeriesSequences) ExpectScript(sequence, ParallelBlocks::AsSeries);
}

TEST(LadderSequences, EveryElementWithOrBranches) {
  for (const Sequence& sequence : kSeriesSequences) ExpectScript(sequence, ParallelBlocks::AsOr);
  for (const Sequence& sequence : kParallelSequences) ExpectScript(sequence, ParallelBlocks::AsOr);
}

}  // namespace
