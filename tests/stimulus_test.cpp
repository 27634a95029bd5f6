// Stimulus files and the scan clock: times turned into scans exactly, and every kind of bad
// line reported at its line and column.
#include <gtest/gtest.h>

#include <string>

#include "machine/simulation.h"
#include "machine/stimulus.h"

namespace {

// Xstart, Ylamp and Ymotor come from the bits table, Count is a variable of the code; the program
// writes only PortB:#2, so only Ymotor is a bit it overwrites.
const std::string kListing =
    "vmInc Count ; \n"
    "vmSetBit PortB:#2 ; \n"
    "\n;=== Bits Table ===\n"
    "; $Bit = vmSysBits:#Bit\n"
    "; Xstart = PortD:#2\n"
    "; Ylamp = PortB:#1\n"
    "; Ymotor = PortB:#2\n";

TEST(ScanClock, TurnsTimesIntoScansExactly) {
  // One scan every 10000 us: a bare number is a scan, a time is divided by the cycle, so 250ms is
  // 250000 / 10000 = 25 and 2min is 120000000 / 10000 = 12000.
  const ScanClock clock(10000);  // 10 ms
  struct Case {
    const char* text;
    uint64_t scan;
  };
  const Case cases[] = {
      {"0", 0}, {"120", 120}, {"250ms", 25}, {"1.5s", 150}, {"2min", 12000},
      {"10000us", 1}, {"0.01s", 1}, {"1.20s", 120}, {"0s", 0},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_EQ(clock.ScanOf(c.text, reason), c.scan) << c.text << ": " << reason;
  }
}

TEST(ScanClock, RefusesTimesBetweenScansAndOtherText) {
  const ScanClock clock(10000);
  struct Case {
    const char* text;
    const char* reason;
  };
  // 255ms is 25.5 scans, so both neighbouring scans are named; a number with a decimal point needs
  // a unit; 0.0000001s is a tenth of a microsecond.
  const Case cases[] = {
      {"255ms", "255ms falls between scan 25 (0.25 s) and scan 26 (0.26 s)"},
      {"1.5", "\"1.5\" is not a scan number or a time"},
      {"5 s", "is not a scan number"},
      {"-1", "is not a scan number"},
      {"1.5d", "\"1.5d\" is not a scan number or a time (such as 250ms, 1.5s, 2min, 2h)"},
      {"ms", "is not a scan number"},
      {"0.0000001s", "is not a whole number of microseconds"},
      {"99999999999999999999", "scan number 99999999999999999999 is too large"},
      // Too long a time is one message, whatever its unit and however its digits overflow.
      {"99999999999999min", "\"99999999999999min\" is too long a time: at most 2^62"},
      {"99999999999999999999us", "\"99999999999999999999us\" is too long a time: at most 2^62"},
      {"999999999999999999999999s", "\"999999999999999999999999s\" is too long a time: at most 2^62"},
      {"1.0000000001s", "is not a whole number of microseconds"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(clock.ScanOf(c.text, reason).has_value()) << c.text;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text << ": " << reason;
  }
}

// Decimals follow the cycle: 10000 us needs two, so 120 scans show as 1.20 s; whole-second cycles
// need none; 3 × 250 us is 0.00075 s; FormatShort leaves out the space.
TEST(ScanClock, ShowsAsManyDecimalsAsTheCycleNeeds) {
  EXPECT_EQ(ScanClock(10000).Format(120), "1.20 s");
  EXPECT_EQ(ScanClock(1000000).Format(3), "3 s");
  EXPECT_EQ(ScanClock(250).Format(3), "0.00075 s");
  EXPECT_EQ(ScanClock(3).FormatShort(1), "0.000003s");
}

TEST(Stimulus, ReadsSetsAndExpectationsInScanOrder) {
  const Listing listing = Listing::Decode(kListing);
  // Comment lines, blank lines, trailing # comments, tabs, CRLF and any letter case are accepted;
  // names come back spelt as in the listing.
  const Stimulus stimulus = Stimulus::Parse(
      "# a comment line\n"
      "\n"
      "20ms   expect ylamp=1 count=-3   # after scan 2\n"
      "0      XSTART=1\t Count=7\r\n"
      "1      xstart=0\n",
      listing, ScanClock(10000));
  ASSERT_EQ(stimulus.steps.size(), 3u);
  EXPECT_EQ(stimulus.steps[0].scan, 0u);
  EXPECT_EQ(stimulus.steps[0].action, StimulusStep::Action::kSet);
  ASSERT_EQ(stimulus.steps[0].values.size(), 2u);
  EXPECT_EQ(stimulus.steps[0].values[0].target.name, "Xstart");
  EXPECT_EQ(stimulus.steps[0].values[1].target.kind, Watched::Kind::kVariable);
  EXPECT_EQ(stimulus.steps[0].values[1].value, 7);
  EXPECT_EQ(stimulus.steps[2].scan, 2u);
  EXPECT_TRUE(stimulus.steps[2].Expect());
  EXPECT_EQ(stimulus.steps[2].line, 3);
  EXPECT_EQ(stimulus.steps[2].values[1].value, -3);
  EXPECT_EQ(stimulus.LastScan(), 2u);
}

// The case's text with "\0" standing for a NUL byte, which a C string cannot hold.
std::string WithNul(std::string text) {
  // Two characters become one NUL byte, and the search goes on after it, so each escape is
  // replaced once.
  for (size_t at = text.find("\\0"); at != std::string::npos; at = text.find("\\0", at + 1)) {
    text.replace(at, 2, 1, '\0');
  }
  return text;
}

TEST(Stimulus, ReportsEveryBadLineAndShowsANulEscaped) {
  const Listing listing = Listing::Decode(kListing);
  try {
    Stimulus::Parse(WithNul("0 Xstart=1\n1 Xnone=1\n2 Ylamp=1\n3 expct Ylamp=1\n4 Xstart=1\\0\n"),
                    listing, ScanClock(10000));
    ADD_FAILURE() << "accepted";
  } catch (const StimulusError& error) {
    ASSERT_EQ(error.all.size(), 3u);
    EXPECT_EQ(error.all[0].line, 2);
    EXPECT_EQ(error.all[1].line, 4);
    EXPECT_EQ(error.all[2].line, 5);
    // The stored line shows the NUL byte as the two characters \0.
    EXPECT_EQ(error.all[2].sourceLine, "4 Xstart=1\\0");
    // where is the first bad line, the one reported on its own.
    EXPECT_EQ(error.where.line, 2);
  }
}

TEST(Stimulus, SkipsAByteOrderMarkAndReadsForcesAndReleases) {
  const Listing listing = Listing::Decode(kListing);
  // The three bytes of a UTF-8 byte order mark come first and are skipped, so the first line still
  // starts with its scan number.
  const Stimulus stimulus = Stimulus::Parse(
      "\xEF\xBB\xBF"
      "0 Xstart=1\n"
      "5 force Ymotor=1 Count=-4\n"
      "9 release ymotor COUNT\n",
      listing, ScanClock(10000));
  ASSERT_EQ(stimulus.steps.size(), 3u);
  EXPECT_EQ(stimulus.steps[0].values[0].target.name, "Xstart");
  EXPECT_EQ(stimulus.steps[1].action, StimulusStep::Action::kForce);
  EXPECT_EQ(stimulus.steps[1].values[1].value, -4);
  EXPECT_EQ(stimulus.steps[2].action, StimulusStep::Action::kRelease);
  ASSERT_EQ(stimulus.steps[2].values.size(), 2u);
  EXPECT_EQ(stimulus.steps[2].values[0].target.name, "Ymotor");
  EXPECT_EQ(stimulus.steps[2].values[1].target.kind, Watched::Kind::kVariable);
}

TEST(Stimulus, ReportsBadLinesAtTheirLineAndColumn) {
  const Listing listing = Listing::Decode(kListing);
  struct Case {
    const char* text;
    int64_t line;
    int64_t column;
    const char* reason;
  };
  // Columns count from 1 and point at the part at fault: "0 Xstart=2" gives 10, the value; "7
  // expect" ends at 8, so the missing pair is at 9; a NUL after "0 Xstart=1" is at 11; 15ms is 1.5
  // scans, reported at column 1.
  const Case cases[] = {
      {"0 Xstart=1\n  5q Xstart=1\n", 2, 3, "\"5q\" is not a scan number"},
      {"0 Xnone=1\n", 1, 3, "unknown name \"Xnone\""},
      {"0 Xstart=2\n", 1, 10, "bit Xstart takes 0 or 1, found 2"},
      {"0 Count=x\n", 1, 9, "a number expected, found \"x\""},
      {"0 Xstart\n", 1, 3, "NAME=VALUE expected, found \"Xstart\""},
      {"0 =1\n", 1, 3, "NAME=VALUE expected"},
      {"7 expect   # nothing to expect\n", 1, 9, "NAME=VALUE expected after \"expect\""},
      {"7\n", 1, 2, "NAME=VALUE expected after the time"},
      {"15ms Ylamp=1\n", 1, 1, "15ms falls between scan 1 (0.01 s) and scan 2 (0.02 s)"},
      {"0 expct Ylamp=1\n", 1, 3, "unknown word \"expct\" (did you mean \"expect\"?)"},
      {"0 Forse Ylamp=1\n", 1, 3, "unknown word \"Forse\" (did you mean \"force\"?)"},
      {"0 Xstrat=1\n", 1, 3,
       "unknown name \"Xstrat\": neither a bit of the bits table nor a variable of the listing "
       "(did you mean \"Xstart\"?)"},
      {"0 expect Cuont=1\n", 1, 10, "(did you mean \"Count\"?)"},
      {"0 Xstart=1\\0 Ylamp=1\n", 1, 11, "the line holds a NUL character (\\0)"},
      {"0 Ymotor=1\n", 1, 3,
       "the program writes bit Ymotor, which would overwrite the value set here; force it "
       "instead (\"force Ymotor=1\")"},
      {"0 release Ymotor=0\n", 1, 11, "release takes names without a value"},
      {"0 release\n", 1, 10, "a NAME expected after \"release\""},
      {"0 force\n", 1, 8, "NAME=VALUE expected after \"force\""},
      {"0 force Ymotor=2\n", 1, 16, "bit Ymotor takes 0 or 1"},
  };
  for (const Case& c : cases) {
    try {
      // Each case parsed alone; only its first error's line, column and reason are checked.
      Stimulus::Parse(WithNul(c.text), listing, ScanClock(10000));
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const StimulusError& error) {
      EXPECT_EQ(error.where.line, c.line) << c.text;
      EXPECT_EQ(error.where.column, c.column) << c.text;
      EXPECT_NE(error.where.reason.find(c.reason), std::string::npos)
          << c.text << ": " << error.where.reason;
    }
  }
}

// A forced value holds every scan against the program, until released; a stimulus steps the
// forces at its scans, and a reset forgets them. The program's own rungs read the forced value
// (Ycopy copies Ymotor after the instruction that clears it), as on a PLC.
TEST(Simulation, ForcedValuesHoldUntilReleased) {
  // The code clears Ymotor, reads it into Ycopy and increments Count each scan, so a forced Ymotor
  // shows in Ycopy only if reads see the forced value.
  const Listing listing = Listing::Decode(
      "vmClearBit PortB:#2 ; \n"
      "vmGetBit PortB:#2 ; \n"
      "vmPutBit PortB:#3 ; \n"
      "vmInc Count ; \n"
      "\n;=== Bits Table ===\n"
      "; $Bit = vmSysBits:#Bit\n"
      "; Ymotor = PortB:#2\n"
      "; Ycopy = PortB:#3\n");
  const Stimulus stimulus = Stimulus::Parse(
      "1 force Ymotor=1 Count=100\n3 release Ymotor\n4 release Count\n", listing, ScanClock(10000));
  Machine machine(listing);
  const Watched motor = *listing.Find("Ymotor"), copy = *listing.Find("Ycopy"), count = *listing.Find("Count");
  Simulation simulation(machine, stimulus, {motor, count});
  struct Row {
    int32_t motor, copy, count;
  };
  // One row per scan 0 to 4: forces start at scan 1 and hold Count at 100 through the increment;
  // Ymotor goes back to 0 at scan 3; at scan 4 Count counts on from 100 to 101.
  const Row expected[] = {{0, 0, 1}, {1, 1, 100}, {1, 1, 100}, {0, 0, 100}, {0, 0, 101}};
  std::vector<ExpectationFailure> failures;
  for (const Row& row : expected) {
    // Read before Step, which moves the simulation on to the next scan.
    const uint64_t scan = simulation.NextScan();
    simulation.Step(failures);
    EXPECT_EQ(machine.Value(motor), row.motor) << "scan " << scan;
    EXPECT_EQ(machine.Value(copy), row.copy) << "scan " << scan;
    EXPECT_EQ(machine.Value(count), row.count) << "scan " << scan;
  }
  // A force given outside the stimulus, then Reset: no forces, scan 0 next, and Count back to 0.
  simulation.Force(motor, 1);
  EXPECT_TRUE(machine.IsForced(motor));
  simulation.Reset();
  EXPECT_TRUE(simulation.Forces().empty());
  EXPECT_FALSE(machine.IsForced(motor));
  EXPECT_EQ(simulation.NextScan(), 0u);
  EXPECT_EQ(machine.Value(count), 0);
  simulation.Step(failures);
  // Scan 0 of the stimulus forces nothing, so the program's clear of Ymotor holds again.
  EXPECT_EQ(machine.Value(motor), 0);  // the program writes it again
  // The stimulus expects nothing, so no step can add a failure.
  EXPECT_TRUE(failures.empty());
}

}  // namespace
