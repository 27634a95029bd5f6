#include "driver/source_lines.h"

#include <algorithm>
#include <string_view>

#include "io/file_system.h"
#include "io/findings.h"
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

// Moves the column of a finding that names a field onto that field, once its line is known.
template <typename Found>
void AttachTo(Found& found, std::string_view line) {
  found.sourceLine = line;
  if (found.field > 0 && found.column > 0) found.column = FieldColumn(line, found.column, found.field);
}

}  // namespace

SourceLines::SourceLines(std::string_view content, const Findings& findings) {
  lines_ = findings.NamedLines();
  std::sort(lines_.begin(), lines_.end());
  lines_.erase(std::unique(lines_.begin(), lines_.end()), lines_.end());
  lines_.erase(lines_.begin(), std::upper_bound(lines_.begin(), lines_.end(), 0));
  if (lines_.empty()) return;
  NullSink nowhere;
  LineWriter console(nowhere);
  TextSource source(content);  // read in place, not copied
  LineReader sr(source, console, "");
  std::string_view line;
  texts_.reserve(lines_.size());
  auto next = lines_.begin();
  // Only the lines named are read as the reader read them; the others are only counted.
  while (next != lines_.end()) {
    if (sr.LineNumber() + 1 < *next) {
      if (!sr.SkipLine()) break;
      continue;
    }
    if (!sr.ReadLine(line)) break;
    texts_.push_back(Keep(line));
    ++next;
  }
  lines_.resize(texts_.size());  // those past the end of the text have none
}

std::string_view SourceLines::Keep(std::string_view line) {
  // Kept in blocks that never move, so the views stay valid and no block is copied to grow.
  constexpr size_t kBlockBytes = size_t{256} << 10;  // mapped apart, so given back when freed
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < line.size()) {
    blocks_.emplace_back().reserve(std::max(kBlockBytes, line.size()));
  }
  std::string& block = blocks_.back();
  const size_t at = block.size();
  block.append(line);
  return std::string_view(block).substr(at);
}

const std::string_view* SourceLines::Find(int64_t line) const {
  const auto at = std::lower_bound(lines_.begin(), lines_.end(), line);
  if (at == lines_.end() || *at != line) return nullptr;
  return &texts_[static_cast<size_t>(at - lines_.begin())];
}

void SourceLines::Attach(Diagnostic& found) const {
  if (found.line > 0 && found.sourceLine.empty()) {
    if (const std::string_view* text = Find(found.line)) AttachTo(found, *text);
  }
  for (DiagnosticNote& note : found.notes) {
    if (note.line > 0 && note.sourceLine.empty()) {
      if (const std::string_view* text = Find(note.line)) AttachTo(note, *text);
    }
  }
}
