#include "reader/line_reader.h"

#include <cstring>

#include "io/line_writer.h"
#include "reader/parse_error.h"
#include "text/utf8.h"

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted.append(text).append("\"");
  return quoted;
}

LineReader::LineReader(std::string content, LineWriter& console, std::string sourceName)
    : console_(console), sourceName_(std::move(sourceName)) {
  if (IsValidUtf8(content)) {
    content_ = std::move(content);
  } else {
    content_.reserve(content.size() + content.size() / 8);
    AppendRepairedUtf8(content, content_, &replacements_);
  }
  if (std::string_view(content_).starts_with(kByteOrderMark)) pos_ = kByteOrderMark.size();
}

void LineReader::WarnAboutReplacements() {
  const size_t begin = static_cast<size_t>(currentLine_.data() - content_.data());
  const size_t end = begin + currentLine_.size();
  while (nextReplacement_ < replacements_.size() && replacements_[nextReplacement_] < begin) {
    ++nextReplacement_;
  }
  if (nextReplacement_ == replacements_.size() || replacements_[nextReplacement_] >= end) return;
  Report(Diagnostic::Severity::kWarning, currentLine_.substr(replacements_[nextReplacement_] - begin),
         "invalid UTF-8, read as U+FFFD");
}

bool LineReader::ReadLine(std::string_view& line) {
  if (pos_ >= content_.size()) return false;
  // The next LF is remembered: a text with CR-only line ends would otherwise be searched to
  // its end for every line.
  if (nextLf_ == kUnknown || nextLf_ < pos_) {
    const void* lf = std::memchr(content_.data() + pos_, '\n', content_.size() - pos_);
    nextLf_ = lf ? static_cast<size_t>(static_cast<const char*>(lf) - content_.data()) : content_.size();
  }
  const char* start = content_.data() + pos_;
  const size_t lfAt = nextLf_ - pos_;
  const void* cr = std::memchr(start, '\r', lfAt);
  const size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - start) : lfAt;
  line = std::string_view(start, end);
  size_t next = pos_ + end;
  if (next < content_.size() && content_[next] == '\r') ++next;
  if (next < content_.size() && content_[next] == '\n') ++next;
  pos_ = next;
  ++lineNumber_;
  currentLine_ = line;
  if (!replacements_.empty()) WarnAboutReplacements();
  return true;
}

int64_t LineReader::ColumnOf(std::string_view at) const {
  const char* begin = currentLine_.data();
  const char* end = begin + currentLine_.size();
  if (at.data() == nullptr || at.data() < begin || at.data() > end) return 0;
  int64_t column = 1;
  for (const char* p = begin; p < at.data(); ++p) {
    if (!IsContinuationByte(*p)) ++column;
  }
  return column;
}

void LineReader::Report(Diagnostic::Severity severity, std::string_view at, std::string reason) {
  Diagnostic& found = diagnostics_.emplace_back();
  found.severity = severity;
  found.line = lineNumber_;
  found.column = ColumnOf(at);
  found.reason = std::move(reason);
  found.sourceLine = currentLine_;
}

void LineReader::EnterBlock(std::string_view line) {
  if (blockDepth_ >= kMaxBlockDepth) {
    throw ParseError("nesting deeper than " + std::to_string(kMaxBlockDepth) +
                         " levels is not supported",
                     line);
  }
  ++blockDepth_;
}

void LineReader::ReportUnclosed(std::string_view marker) {
  if (unclosedReported_) return;
  unclosedReported_ = true;
  Report(Diagnostic::Severity::kWarning, {},
         std::string(marker) + " not closed by END at the end of the file");
}

void LineReader::Ignored(std::string_view line) {
  console_.Put("Ignored : ").Put(line).EndLine();
  Unrecognised(line);
}

void LineReader::Unrecognised(std::string_view line) {
  const std::string_view word = line.substr(0, line.find(' '));
  if (inProgram) {
    Report(Diagnostic::Severity::kError, line, "unknown element " + Quoted(word));
  } else {
    Report(Diagnostic::Severity::kWarning, line, "unknown line ignored: " + Quoted(line));
  }
}
