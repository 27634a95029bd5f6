// The --xref table's layout: columns aligned to their cells, and a name read on very many
// lines widening its own row only, so the table's size stays linear in its cells.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "checks/cross_reference.h"
#include "io/line_writer.h"

namespace {

std::vector<std::string> TableLines(const CrossReference& xref) {
  StringSink sink;
  {
    LineWriter out(sink, LineWriter::LineEnd::kLf);
    WriteCrossReference(out, xref);
  }
  std::vector<std::string> lines;
  std::istringstream text(sink.text);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

CrossReferenceEntry Entry(std::string name, std::vector<int64_t> reads) {
  CrossReferenceEntry entry{std::move(name), NameKind::kInternalBit, "$Bits0:#0", 0,
                            std::move(reads), {7}};
  return entry;
}

TEST(CrossReferenceTable, ShortCellsAreAlignedInColumns) {
  CrossReference xref;
  xref.entries = {Entry("Ra", {3}), Entry("Rlonger", {4, 5, 6})};
  const std::vector<std::string> lines = TableLines(xref);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "NAME     KIND          ADDRESS    DECLARED  READ   WRITTEN");
  EXPECT_EQ(lines[1], "Ra       internal bit  $Bits0:#0  -         3      7");
  EXPECT_EQ(lines[2], "Rlonger  internal bit  $Bits0:#0  -         4 5 6  7");
}

TEST(CrossReferenceTable, AVeryLongReadListWidensOnlyItsOwnRow) {
  std::vector<int64_t> manyLines;
  for (int64_t line = 100000; line < 110000; ++line) manyLines.push_back(line);
  CrossReference xref;
  xref.entries = {Entry("Rbusy", manyLines)};
  for (int i = 0; i < 1000; ++i) xref.entries.push_back(Entry("Rq" + std::to_string(i), {9}));
  const std::vector<std::string> lines = TableLines(xref);
  ASSERT_EQ(lines.size(), 1002u);
  // The busy row holds all its lines, then two blanks, then what it writes.
  EXPECT_TRUE(lines[1].ends_with(" 109999  7")) << lines[1].substr(lines[1].size() - 40);
  // Every other row stays short: the column is not padded to the busy row's width.
  for (size_t i = 2; i < lines.size(); ++i) ASSERT_LT(lines[i].size(), 100u) << lines[i];
  EXPECT_EQ(lines[0].find("READ"), lines[2].find(" 9 ") + 1);
}

}  // namespace
