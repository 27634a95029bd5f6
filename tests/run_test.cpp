// The one run function: runs in one process are independent of each other, and give what
// the tool gives from the command line.
#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace {

// A golden case run in memory: its blink.ld in, its expected console and 2.0 file out.
void ExpectGolden(const std::string& name) {
  SCOPED_TRACE(name);
  const std::string dir = "tests/golden/" + name + "/";
  const ToolRun run = RunOnBlink(SourceFile(dir + "blink.ld"));
  EXPECT_EQ(run.out, SourceFile(dir + "expected.out"));
  EXPECT_EQ(run.files.files.at("blink.ld2"), SourceFile(dir + "expected.ld2"));
  EXPECT_EQ(run.files.files.at("Test.ld"), SourceFile(dir + "expected.ld2"));
  EXPECT_EQ(run.exitCode, 0);
}

// A program without a MICRO= line maps its pins through the first catalogue entry, whose
// pin 10 is B0; the ATmega8 chosen by an earlier run has no pin 10.
std::string PinTenWithoutChip() {
  const ToolRun run = RunOnBlink("Korvane0.1\nIO LIST\nXa at 10\nEND\nPROGRAM\n");
  const size_t at = run.out.find("; Xa = ");
  return at == std::string::npos ? "" : run.out.substr(at, run.out.find('\r', at) - at);
}

// Each program's chip maps its pins: a selection left over from one run would move the other
// program's I/O bits. Runs in both orders, twice.
TEST(Run, TwoProgramsWithDifferentChipsInOneProcess) {
  for (int round = 0; round < 2; ++round) {
    ExpectGolden("worked_example");    // Atmel AVR ATmega8
    EXPECT_EQ(PinTenWithoutChip(), "; Xa = PortB:#0");
    ExpectGolden("io_list_variants");  // Microchip PIC16F88
    ExpectGolden("worked_example");
  }
}

}  // namespace
