// Stimulus files and the scan clock: times turned into scans exactly, and every kind of bad
// line reported at its line and column.
#include <gtest/gtest.h>

#include <string>

#include "machine/stimulus.h"

namespace {

const std::string kListing =
    "vmInc Count ; \n"
    "\n;=== Bits Table ===\n"
    "; $Bit = vmSysBits:#Bit\n"
    "; Xstart = PortD:#2\n"
    "; Ylamp = PortB:#1\n";

TEST(ScanClock, TurnsTimesIntoScansExactly) {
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
  const Case cases[] = {
      {"255ms", "255ms falls between scan 25 (0.25 s) and scan 26 (0.26 s)"},
      {"1.5", "\"1.5\" is not a scan number or a time"},
      {"5 s", "is not a scan number"},
      {"-1", "is not a scan number"},
      {"1.5h", "is not a scan number"},
      {"ms", "is not a scan number"},
      {"0.0000001s", "is not a whole number of microseconds"},
      {"99999999999999999999", "is too large"},
      {"99999999999999min", "is too long a time"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(clock.ScanOf(c.text, reason).has_value()) << c.text;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text << ": " << reason;
  }
}

TEST(ScanClock, ShowsAsManyDecimalsAsTheCycleNeeds) {
  EXPECT_EQ(ScanClock(10000).Format(120), "1.20 s");
  EXPECT_EQ(ScanClock(1000000).Format(3), "3 s");
  EXPECT_EQ(ScanClock(250).Format(3), "0.00075 s");
  EXPECT_EQ(ScanClock(3).FormatShort(1), "0.000003s");
}

TEST(Stimulus, ReadsSetsAndExpectationsInScanOrder) {
  const Listing listing = Listing::Decode(kListing);
  const Stimulus stimulus = Stimulus::Parse(
      "# a comment line\n"
      "\n"
      "20ms   expect ylamp=1 count=-3   # after scan 2\n"
      "0      XSTART=1\t Count=7\r\n"
      "1      xstart=0\n",
      listing, ScanClock(10000));
  ASSERT_EQ(stimulus.steps.size(), 3u);
  EXPECT_EQ(stimulus.steps[0].scan, 0u);
  EXPECT_FALSE(stimulus.steps[0].expect);
  ASSERT_EQ(stimulus.steps[0].values.size(), 2u);
  EXPECT_EQ(stimulus.steps[0].values[0].target.name, "Xstart");
  EXPECT_EQ(stimulus.steps[0].values[1].target.kind, Watched::Kind::kVariable);
  EXPECT_EQ(stimulus.steps[0].values[1].value, 7);
  EXPECT_EQ(stimulus.steps[2].scan, 2u);
  EXPECT_TRUE(stimulus.steps[2].expect);
  EXPECT_EQ(stimulus.steps[2].line, 3);
  EXPECT_EQ(stimulus.steps[2].values[1].value, -3);
  EXPECT_EQ(stimulus.LastScan(), 2u);
}

TEST(Stimulus, ReportsBadLinesAtTheirLineAndColumn) {
  const Listing listing = Listing::Decode(kListing);
  struct Case {
    const char* text;
    int64_t line;
    int64_t column;
    const char* reason;
  };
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
  };
  for (const Case& c : cases) {
    try {
      Stimulus::Parse(c.text, listing, ScanClock(10000));
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const StimulusError& error) {
      EXPECT_EQ(error.where.line, c.line) << c.text;
      EXPECT_EQ(error.where.column, c.column) << c.text;
      EXPECT_NE(error.where.reason.find(c.reason), std::string::npos)
          << c.text << ": " << error.where.reason;
    }
  }
}

}  // namespace
