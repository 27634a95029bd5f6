// The round trip through the 2.0 format: every golden input, every fuzz finding and many
// generated programs are written, read back and written again to the same bytes and listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/ld2_generators.h"
#include "tests/ld2_round_trip.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// The files named `name` (any name when empty) below `folder` of the source tree, sorted.
std::vector<std::string> SourceFilesIn(const std::string& folder, const std::string& name = "") {
  const fs::path top = KORVANE_SOURCE_DIR;
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(top / folder)) {
    if (!entry.is_regular_file()) continue;
    if (name.empty() || entry.path().filename() == name) {
      files.push_back(fs::relative(entry.path(), top).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Ld2RoundTrip, EveryGoldenInputAndFuzzCorpusFile) {
  std::vector<std::string> inputs = SourceFilesIn("tests/golden", "blink.ld");
  for (const std::string& finding : SourceFilesIn("fuzz/corpus")) inputs.push_back(finding);
  ASSERT_GE(inputs.size(), 20u) << "the golden folders and the corpus were not found";
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    EXPECT_EQ(RoundTripFault(SourceFile(input)), "");
  }
}

// The golden 2.0 files were written by the tool; read back, they are written unchanged.
TEST(Ld2RoundTrip, EveryGolden2_0FileReadsBackUnchanged) {
  const std::vector<std::string> files = SourceFilesIn("tests/golden", "expected.ld2");
  ASSERT_GE(files.size(), 20u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string text = SourceFile(file);
    LoadedProject project;
    EXPECT_TRUE(project.Load2_0(text));
    EXPECT_TRUE(project.plc.Diagnostics().empty());
    EXPECT_EQ(FirstDifference(project.plc.ToText().Joined(), text), "");
  }
}

// Odd but valid 0.1 lines, each in a rung: what the writer makes of them must read back.
TEST(Ld2RoundTrip, OddElementLines) {
  const std::string nbsp = EncodeUtf8(0xA0);
  const std::string lines[] = {
      "CONTACTS  0",                         // empty name
      "COIL \tY\t 1 0 1",                    // name between tabs
      "MOVE a  x",                           // empty last field
      "MOVE a b\t x",                        // last field ends in a tab
      "EQU a b" + nbsp + " x",               // ... in a no-break space
      "EQU   x",                             // both operands empty
      "MOVE | |",                            // the end mark as a value
      "MOVE a |\t x",                        // ... followed by white space
      "EQU a \xFF\xFE",                      // invalid UTF-8, replaced when read
      "TON T -2147483648",                   // number limits
      "CTC C 2147483647",
      "TOF T \t+5",                          // white space and sign around a number
      "COMMENT  leading blanks kept",        //
      "COMMENT COMMENT",                     // a comment holding its keyword
      "CONTACTS END 0",                      // names that are keywords
      "COIL SERIES 0 0 0",
      "MOVE RUNG PROGRAM",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(RoundTripFault("PROGRAM\nRUNG\n" + line + "\nEND\n"), "");
  }
}

// Delays are written back as they were given, in every form; a plain number as the number
// rule reads it. The counters and resets write their fields.
TEST(Ld2RoundTrip, DelaysAsGivenAndTheCountingElements) {
  const std::string head =
      "Korvane2.0\r\nTARGET_LIST\r\n    TARGET\r\n        MICRO=\r\n        CYCLE=10000\r\n"
      "        CRYSTAL=0\r\n        BAUD=0\r\n        COMPILED=\r\n        IO_LIST\r\n"
      "        END\r\n    END\r\nEND\r\nPROGRAM\r\n    RUNG\r\n";
  const std::string tail = "    END\r\nEND\r\n";
  const std::string lines[] = {
      "TON Ta 2h", "TOF Tb T#1h30m15s250ms", "RTO Tc 1.5s", "TP Td 40us", "TON Tf t#2H_30m",
      "TON Tg 2147483647", "CTU Cup 5", "CTD Cdown -3", "RES Cup", "RES ",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const std::string text = head + "         " + line + "\r\n" + tail;
    LoadedProject project;
    ASSERT_TRUE(project.Load2_0(text));
    EXPECT_EQ(FirstDifference(project.plc.ToText().Joined(), text), "");
  }
  LoadedProject plain;
  ASSERT_TRUE(plain.Load2_0(head + "         TON Te 0250\r\n" + tail));
  EXPECT_EQ(FirstDifference(plain.plc.ToText().Joined(), head + "         TON Te 250\r\n" + tail), "");
}

TEST(Ld2RoundTrip, OddTargetSections) {
  const std::string sections[] = {
      "Korvane0.1\nMICRO= \tleading white space\nCOMPILED=a=b c\nCYCLE=4294967295\n"
      "CRYSTAL=2147483648\nBAUD=+0\nEND\n",
      "Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nIO LIST\nX\tin at 2\nYout at 99\n"
      "INPUT  :#3\nOUTPUT\nRELAY Rr \tP:#\v-4\nINPUT Xa PortD\nEND\nEND\n",
      "Korvane0.1\nMICRO=\nIO LIST\nEND\nEND\nRUNG\nEND\n",
      // A failure after the target section: the written text still reads back.
      "Korvane0.1\nMICRO=ANSI C Code\nEND\nRUNG\nOPEN\nEND\nRUNG\nTON T x\nEND\n",
      // A failure inside it: the target is not written.
      "Korvane0.1\nMICRO=ANSI C Code\nCYCLE=fast\n",
  };
  for (const std::string& section : sections) {
    SCOPED_TRACE(section);
    EXPECT_EQ(RoundTripFault(section), "");
  }
}

TEST(Ld2RoundTrip, ThousandNestedBlocks) {
  std::string source = "PROGRAM\nRUNG\n";
  for (int i = 0; i < LineReader::kMaxBlockDepth; ++i) source += i % 2 ? "SERIES\n" : "PARALLEL\n";
  source += "OPEN\n";
  for (int i = 0; i < LineReader::kMaxBlockDepth; ++i) source += "END\n";
  source += "END\n";
  EXPECT_EQ(RoundTripFault(source), "");
}

// Generated 0.1 programs made of the odd tokens above, in random combinations.
TEST(Ld2RoundTrip, GeneratedPrograms) {
  int loaded = 0;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    const std::string source = GeneratedProgram(seed);
    SCOPED_TRACE(source);
    QuietProject probe;
    if (probe.Load0_1(source)) ++loaded;
    ASSERT_EQ(RoundTripFault(source), "") << "seed " << seed;
  }
  EXPECT_GE(loaded, 150) << "too few generated programs load for the listings to be compared";
}

// Any 2.0 text that reads without failing writes a text that reads back to itself.
TEST(Ld2Reader, GeneratedFilesReadStably) {
  int loaded = 0;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    const std::string text = Ld2FileMaker(seed).File();
    SCOPED_TRACE(text);
    QuietProject probe;
    if (probe.Load2_0(text)) ++loaded;
    ASSERT_EQ(Ld2StabilityFault(text), "") << "seed " << seed;
  }
  EXPECT_GE(loaded, 100) << "too few generated files load for the check to mean much";
}

}  // namespace
