// The compiler's OR-branches option: off, a program with PARALLEL and SERIES blocks (and no
// timers or counters) compiles byte for byte as the tool's golden run prints it; on, the
// blocks compile differently.
#include <gtest/gtest.h>

#include <algorithm>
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
    // Without timers and counters, whose code compiler mode gives the machine's meaning (and
    // the retentive timer line, which compiler mode refuses and the console run ignores).
    std::istringstream lines(ReadFile(dir + "/blink.ld"));
    std::string program;
    for (std::string line; std::getline(lines, line);) {
      const size_t start = std::min(line.find_first_not_of(' '), line.size());
      const std::string_view kept = std::string_view(line).substr(start);
      if (!kept.starts_with("TON ") && !kept.starts_with("TOF ") && !kept.starts_with("CTC ") &&
          !kept.starts_with("RTO ")) {
        program.append(line).append("\n");
      }
    }
    ASSERT_NE(program.find("PARALLEL"), std::string::npos) << golden;
    const std::string legacy = CompilerModeListing(program, {.parallelAsOr = false});
    EXPECT_EQ(legacy, WithLfEnds(ListingOf(program))) << golden;
    EXPECT_NE(ListingOf(program, ParallelBlocks::AsOr), legacy) << golden;
  }
}

}  // namespace
