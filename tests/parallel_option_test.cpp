// The compiler's OR-branches option: off, a program with PARALLEL and SERIES blocks compiles
// byte for byte as the tool's golden run prints it; on, the blocks compile differently.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "listing_source.h"
#include "test_support.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The console run's listing with LF line ends.
std::string WithLfEnds(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

TEST(ParallelOption, LegacyParallelGivesTheConsoleListingAndOrDiffers) {
  for (const char* golden : {"reader_example", "writer_example"}) {
    const std::string dir = std::string(KORVANE_GOLDEN_DIR) + "/" + golden;
    std::string program = ReadFile(dir + "/blink.ld");
    // Compiler mode refuses the retentive timer line the console run ignores.
    if (const size_t rto = program.find("    RTO Tkeep 500\n"); rto != std::string::npos) {
      program.erase(rto, 18);
    }
    ASSERT_NE(program.find("PARALLEL"), std::string::npos) << golden;
    const std::string legacy = CompilerModeListing(program, {"--legacy-parallel"});
    EXPECT_EQ(legacy, WithLfEnds(ListingOf(program))) << golden;
    EXPECT_NE(ListingOf(program, ParallelBlocks::AsOr), legacy) << golden;
  }
}

}  // namespace
