// Inputs far from any real program: random bytes, huge lines, a million rungs, very long
// names, keywords with trailing white space. Each must load, write and compile cleanly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/test_support.h"
#include "text/utf8.h"

namespace {

// What the tests below look at: did the load succeed, the console, the written 2.0 file.
struct RunOutput {
  bool loaded = false;
  std::string console;
  std::string file;
};

RunOutput RunAll(std::string input) {
  ToolRun run = RunOnBlink(std::move(input));
  return {run.exitCode == 0, std::move(run.out), std::move(run.files.files["blink.ld2"])};
}

// Deterministic bytes, the same on every machine.
std::string PseudoRandomBytes(size_t size, uint64_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    c = static_cast<char>(seed >> 56);
  }
  return bytes;
}

TEST(Robustness, RandomBytesLoadWriteAndCompileToValidUtf8) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    std::string input = PseudoRandomBytes(64 * 1024, seed);
    if (seed % 2 == 0) input = "Korvane0.1\nPROGRAM\nRUNG\n" + input;  // reach the rung reader
    const RunOutput out = RunAll(input);
    EXPECT_TRUE(IsValidUtf8(out.file)) << "seed " << seed;
    EXPECT_TRUE(IsValidUtf8(out.console)) << "seed " << seed;
    EXPECT_TRUE(out.file.starts_with("Korvane2.0\r\nTARGET_LIST\r\n")) << "seed " << seed;
    EXPECT_NE(out.console.find(";=== Bits Table ===\r\n"), std::string::npos) << "seed " << seed;
  }
}

TEST(Robustness, NulBytesStayInsideNames) {
  const std::string name("X\0a", 3);
  const RunOutput out = RunAll("PROGRAM\nRUNG\nCONTACTS " + name + " 0\nEND\n");
  ASSERT_TRUE(out.loaded);
  EXPECT_NE(out.file.find("         CONTACTS " + name + " normal\r\n"), std::string::npos);
  EXPECT_NE(out.console.find("; " + name + " = $Bits0:#0\r\n"), std::string::npos);
}

TEST(Robustness, FiftyMegabyteLine) {
  const std::string text(50u << 20, 'w');
  const RunOutput out = RunAll("PROGRAM\nRUNG\nCOMMENT " + text + "\nCONTACTS " + text + " 0\nEND\n");
  ASSERT_TRUE(out.loaded);
  EXPECT_NE(out.file.find("        COMMENT COMMENT " + text + "\r\n"), std::string::npos);
  EXPECT_NE(out.console.find("; CONTACTS " + text + "\r\n"), std::string::npos);
  EXPECT_NE(out.console.find("; " + text + " = $Bits0:#0\r\n"), std::string::npos);
}

TEST(Robustness, UnterminatedFiftyMegabyteLineIsIgnored) {
  const std::string text(50u << 20, 'z');
  const RunOutput out = RunAll("PROGRAM\nRUNG\n" + text);
  ASSERT_TRUE(out.loaded);
  EXPECT_NE(out.console.find("Ignored : " + text + "\r\n"), std::string::npos);
}

TEST(Robustness, MillionRungs) {
  std::string input = "Korvane0.1\nPROGRAM\n";
  for (int i = 0; i < 1'000'000; ++i) input += "RUNG\nOSR\nEND\n";
  const RunOutput out = RunAll(std::move(input));
  ASSERT_TRUE(out.loaded);
  EXPECT_NE(out.console.find("\r\n  1000000 RUNG\r\n"), std::string::npos);
  // One-shot names climb without restarting: the last one is the millionth.
  EXPECT_NE(out.console.find("; $StoreOSR_999999 = $Bits124999:#7\r\n"), std::string::npos);
}

TEST(Robustness, HundredThousandCharacterNamesMatchAcrossCase) {
  const std::string lower(100'000, 'q');
  const std::string upper(100'000, 'Q');
  const RunOutput out = RunAll("PROGRAM\nRUNG\nCOIL " + lower + " 0 0 0\nCONTACTS " + upper +
                               " 0\nCTC " + upper + " 5\nCTC " + lower + " 5\nEND\n");
  ASSERT_TRUE(out.loaded);
  EXPECT_NE(out.console.find("vmSkipIfBitSet $Bits0:#0 ; \r\n"), std::string::npos);
  EXPECT_NE(out.console.find("; $" + upper + "_0 = $Bits0:#1\r\n"), std::string::npos);
  EXPECT_NE(out.console.find("; $" + lower + "_1 = $Bits0:#2\r\n"), std::string::npos);
}

// Lines are trimmed before they are tested, so trailing blanks or a tab change nothing.
TEST(Robustness, KeywordsFollowedByNothingTwoBlanksOrATab) {
  const char* keywords[] = {"Korvane0.1", "PROGRAM", "RUNG",     "END",      "SERIES",
                            "PARALLEL",   "COMMENT", "CONTACTS", "COIL",     "TON",
                            "TOF",        "CTC",     "MOVE",     "EQU",      "OPEN",
                            "SHORT",      "OSR",     "OSF",      "RTO",      "IO LIST",
                            "MICRO=",     "COMPILED=", "INPUT",  "OUTPUT",   "RELAY"};
  for (const char* keyword : keywords) {
    // Each keyword in every section it can stand in: before the header, in the target, the
    // I/O list, between rungs and inside a rung.
    const auto program = [&](const std::string& k) {
      return k + "\nKorvane0.1\n" + k + "\nIO LIST\n" + k + "\nEND\nPROGRAM\n" + k +
             "\nRUNG\n" + k + "\nEND\n";
    };
    const RunOutput bare = RunAll(program(keyword));
    for (const char* tail : {"  ", "\t"}) {
      const RunOutput padded = RunAll(program(std::string(keyword) + tail));
      EXPECT_EQ(bare.loaded, padded.loaded) << keyword;
      EXPECT_EQ(bare.console, padded.console) << keyword;
      EXPECT_EQ(bare.file, padded.file) << keyword;
    }
  }
}

TEST(Robustness, NumericKeyValuesWithNothingAfterTheEqualsSignFail) {
  for (const char* key : {"CYCLE=", "CRYSTAL=", "BAUD="}) {
    for (const char* tail : {"", "  ", "\t"}) {
      const RunOutput out = RunAll(std::string("Korvane0.1\n") + key + tail + "\nPROGRAM\n");
      EXPECT_FALSE(out.loaded) << key;
      EXPECT_NE(out.console.find("Error near line 2\r\n"), std::string::npos) << key;
    }
  }
}

}  // namespace

namespace {

// Line ends of one kind only, at a size where a search to the end of the text for every line
// would not finish: each line must cost only its own length.
TEST(Robustness, LongTextsWithOneKindOfLineEnd) {
  for (const char* lineEnd : {"\r", "\n", "\r\n"}) {
    std::string input = std::string("Korvane0.1") + lineEnd + "PROGRAM" + lineEnd;
    for (int i = 0; i < 300'000; ++i) input += std::string("RUNG") + lineEnd + "SHORT" + lineEnd + "END" + lineEnd;
    const RunOutput out = RunAll(std::move(input));
    ASSERT_TRUE(out.loaded);
    EXPECT_NE(out.console.find("\r\n  300000 RUNG\r\n"), std::string::npos) << "line end size " << std::strlen(lineEnd);
  }
}

}  // namespace
