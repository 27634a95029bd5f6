// The compact line table answers as the plain array of lines it stands for: every line, and
// the first instruction at or after a line, over steps small, large, zero and falling.
#include "machine/line_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

LineTable TableOf(const std::vector<uint32_t>& lines) {
  LineTable table;
  for (const uint32_t line : lines) table.Push(line);
  return table;
}

TEST(LineTable, GivesBackEveryLine) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::vector<uint32_t> lines;
    uint32_t line = random() % 5;
    const size_t count = random() % 700;
    for (size_t i = 0; i < count; ++i) {
      switch (random() % 8) {
        case 0: line += 254 + random() % 3; break;            // around the largest small step
        case 1: line = line > 10 ? line - random() % 10 : 0; break;  // falling, for records
        case 2: break;                                         // the same line again
        case 3: line = UINT32_MAX - random() % 2; break;
        default: line += 1 + random() % 4;
      }
      lines.push_back(line);
    }
    const LineTable table = TableOf(lines);
    ASSERT_EQ(table.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(table[i], lines[i]) << "round " << round << " at " << i;
  }
}

TEST(LineTable, FindsTheFirstInstructionAtOrAfterALine) {
  std::mt19937 random(11);
  for (int round = 0; round < 50; ++round) {
    std::vector<uint32_t> lines;
    uint32_t line = random() % 3;
    const size_t count = random() % 500;
    for (size_t i = 0; i < count; ++i) {
      line += random() % 4 == 0 ? random() % 600 : random() % 3;
      lines.push_back(line);
    }
    const LineTable table = TableOf(lines);
    const uint32_t last = lines.empty() ? 0 : lines.back();
    for (uint32_t wanted = 0; wanted <= last + 2; ++wanted) {
      const auto expected = std::lower_bound(lines.begin(), lines.end(), wanted) - lines.begin();
      ASSERT_EQ(table.FirstAtOrAfter(wanted), static_cast<size_t>(expected))
          << "round " << round << ", line " << wanted;
    }
  }
}

TEST(LineTable, EqualLinesMakeEqualTables) {
  const std::vector<uint32_t> lines = {3, 4, 600, 601, 601, 2, 9};
  EXPECT_TRUE(TableOf(lines) == TableOf(lines));
  std::vector<uint32_t> other = lines;
  other[3] = 602;
  EXPECT_FALSE(TableOf(lines) == TableOf(other));
}

}  // namespace
