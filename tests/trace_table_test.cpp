// korvane-sim's trace table: every cell of a column ends at the column's right edge, for the
// widest values a variable holds and for scan numbers and times of long runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "io/line_writer.h"
#include "machine/stimulus.h"
#include "machine/trace_table.h"

namespace {

// Where each blank-separated cell of `line` ends.
std::vector<size_t> CellEnds(const std::string& line) {
  std::vector<size_t> ends;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != ' ' && (i + 1 == line.size() || line[i + 1] == ' ')) ends.push_back(i + 1);
  }
  return ends;
}

TEST(TraceTable, ColumnsStayAlignedForWideValuesAndLongRuns) {
  struct Case {
    int64_t cycle;
    uint64_t lastScan;
  };
  const Case cases[] = {{10000, 100}, {10000, 123456789}, {3, 99999999}, {60000000, 5000000}};
  const std::vector<Watched> watches = {{Watched::Kind::kBit, 0, "Xa"},
                                        {Watched::Kind::kVariable, 0, "v"},
                                        {Watched::Kind::kVariable, 1, "Count_of_parts"}};
  const std::vector<std::vector<int32_t>> rows = {
      {0, 0, 0}, {1, -2147483647, 5}, {0, INT32_MIN, INT32_MAX}, {1, 7, -1}};
  for (const Case& c : cases) {
    StringSink sink;
    {
      LineWriter out(sink, LineWriter::LineEnd::kLf);
      const ScanClock clock(c.cycle);
      TraceTable table(out, clock, watches, true, c.lastScan);
      const uint64_t scans[] = {0, 1, c.lastScan / 2, c.lastScan};
      for (size_t i = 0; i < rows.size(); ++i) table.AfterScan(scans[i], rows[i]);
      out.Flush();
    }
    std::istringstream lines(sink.text);
    std::string header;
    std::getline(lines, header);
    const std::vector<size_t> columns = CellEnds(header);
    ASSERT_EQ(columns.size(), 5u) << header;
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      EXPECT_EQ(CellEnds(line), columns) << "cycle " << c.cycle << "\n" << sink.text;
    }
    EXPECT_EQ(count, 4);
  }
}

// Short runs keep the narrow columns korvane-sim has always printed.
TEST(TraceTable, ShortRunsKeepTheirWidths) {
  StringSink sink;
  {
    LineWriter out(sink, LineWriter::LineEnd::kLf);
    const ScanClock clock(10000);
    const std::vector<Watched> watches = {{Watched::Kind::kBit, 0, "Ylamp"}};
    TraceTable table(out, clock, watches, false, 150);
    table.AfterScan(50, std::vector<int32_t>{1});
    out.Flush();
  }
  EXPECT_EQ(sink.text, "   scan      time Ylamp\n     50     0.50s     1\n");
}

}  // namespace
