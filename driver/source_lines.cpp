#include "driver/source_lines.h"

#include <algorithm>
#include <string_view>

#include "io/file_system.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte offset of 1-based character column `column` of `line`.
size_t OffsetOf(std::string_view line, int64_t column) {
  size_t at = 0;
  for (int64_t c = 1; c < column && at < line.size(); ++c) {
    ++at;
    while (at < line.size() && IsContinuationByte(line[at])) ++at;
  }
  return at;
}

int64_t ColumnAt(std::string_view line, size_t offset) {
  int64_t column = 1;
  for (size_t i = 0; i < offset && i < line.size(); ++i) {
    if (!IsContinuationByte(line[i])) ++column;
  }
  return column;
}

// The column of field `field` of the element whose keyword is at `column`: fields follow one
// blank each.
int64_t FieldColumn(std::string_view line, int64_t column, int32_t field) {
  size_t at = OffsetOf(line, column);
  for (int32_t i = 0; i < field; ++i) {
    const size_t blank = line.find(' ', at);
    if (blank == std::string_view::npos) return column;
    at = blank + 1;
  }
  return ColumnAt(line, at);
}

// One place that wants its line's text.
struct Wanting {
  int64_t line;
  std::string* sourceLine;
  int64_t* column;  // moved to `field` when that is set
  int32_t field;
};

}  // namespace

void AttachSourceLines(const std::string& content, std::vector<Diagnostic>& found) {
  std::vector<Wanting> wanting;
  for (Diagnostic& finding : found) {
    if (finding.line > 0 && finding.sourceLine.empty()) {
      wanting.push_back({finding.line, &finding.sourceLine, &finding.column, finding.field});
    }
    for (DiagnosticNote& note : finding.notes) {
      if (note.line > 0 && note.sourceLine.empty()) {
        wanting.push_back({note.line, &note.sourceLine, &note.column, note.field});
      }
    }
  }
  if (wanting.empty()) return;
  std::stable_sort(wanting.begin(), wanting.end(),
                   [](const Wanting& a, const Wanting& b) { return a.line < b.line; });
  NullSink nowhere;
  LineWriter console(nowhere);
  TextSource text(content);  // read in place, not copied
  LineReader sr(text, console, "");
  std::string_view line;
  auto next = wanting.begin();
  while (next != wanting.end() && sr.ReadLine(line)) {
    for (; next != wanting.end() && next->line == sr.LineNumber(); ++next) {
      *next->sourceLine = line;
      if (next->field > 0 && *next->column > 0) {
        *next->column = FieldColumn(line, *next->column, next->field);
      }
    }
  }
}
