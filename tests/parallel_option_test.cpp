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

TEST(ParallelOption, OffKeepsTheGoldenListing) {
  for (const char* golden : {"reader_example", "writer_example"}) {
    const std::string dir = std::string(KORVANE_GOLDEN_DIR) + "/" + golden;
    const std::string program = ReadFile(dir + "/blink.ld");
    const std::string expected = ReadFile(dir + "/expected.out");
    ASSERT_NE(program.find("PARALLEL"), std::string::npos) << golden;
    LoadedProject project;
    ASSERT_TRUE(project.Load(program)) << golden;

    const std::string off = CompileLoaded(project.plc, false);
    EXPECT_EQ(off, ListingOf(program)) << golden;
    // The tool prints one blank line between the code and the bits table.
    const size_t table = off.find(";=== Bits Table ===");
    ASSERT_NE(table, std::string::npos) << golden;
    const std::string asPrinted = off.substr(0, table) + "\r\n" + off.substr(table);
    EXPECT_NE(expected.find(asPrinted), std::string::npos) << golden << " listing:\n" << off;

    EXPECT_NE(CompileLoaded(project.plc, true), off) << golden;
  }
}

}  // namespace
