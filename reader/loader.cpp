// The loader: reads the 0.1 file line by line and runs the top-level line loop under the one
// handler that catches the reader's own failure, a malformed line.
#include <memory>
#include <string>

#include "elements/plc.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "reader/parse_error.h"
#include "reader/recovery.h"
#include "text/spelling.h"
#include "text/trim.h"

namespace {

constexpr std::string_view kHeader0_1 = "Korvane0.1";
constexpr std::string_view kHeader2_0 = "Korvane2.0";

// `line` without blanks and tabs, for telling a header written with them.
std::string Compact(std::string_view line) {
  std::string compact;
  for (const char c : line) {
    if (c != ' ' && c != '\t') compact += c;
  }
  return compact;
}

// With near misses reported: true when `line` is almost the 0.1 header (letter case, blanks, a letter or
// two), reported as the error it is; the caller reads it as the header. A line that is almost
// the 2.0 header ends the reading, as nothing after it can be read as 0.1.
bool IsAlmostHeader(LineReader& sr, std::string_view line) {
  if (!sr.rules.reportNearMisses) return false;
  const std::string compact = Compact(line);
  const auto expected = [&](std::string_view header) {
    return "the first line must be " + Quoted(header) + ", found " + Quoted(line);
  };
  if (!ClosestSpelling(compact, {kHeader2_0}).empty() &&
      SpellingDistance(compact, kHeader2_0, 2) < SpellingDistance(compact, kHeader0_1, 2)) {
    throw ParseError(expected(kHeader2_0), line);
  }
  if (compact != kHeader0_1 && ClosestSpelling(compact, {kHeader0_1}).empty()) return false;
  sr.Report(Diagnostic::Severity::kError, rule::kSyntax, line, expected(kHeader0_1));
  return true;
}

}  // namespace

bool PLC::LoadFromFile(FileSystem& files, const std::string& path) {
  console_.Put("Reading source ").Put(path).EndLine();
  const std::unique_ptr<ByteSource> source = files.OpenForReading(path);
  LineReader sr(*source, console_, path);
  const bool result = LoadFromLines(sr);
  console_.Line("Source closed");
  return result;
}

bool PLC::LoadFromLines(LineReader& sr) {
  bool result = true;
  try {
    std::string_view raw;
    while (sr.ReadLine(raw)) {
      const std::string_view line = Trim(raw);
      if (line == kHeader0_1 || (!line.empty() && IsAlmostHeader(sr, line))) {
        unlistedTarget_ = Make<ELEM_TARGET>(this);
        selTarget = unlistedTarget_.get();
        selTarget->LoadFromTextStream(sr);
        targets->Add(std::move(unlistedTarget_));
        program->LoadFromTextStream(sr);
      } else if (line == "PROGRAM" || ReportNearMiss(sr, line, "PROGRAM")) {
        program->LoadFromTextStream(sr);
      } else if (!line.empty()) {
        sr.Ignored(line);
      }
    }
  } catch (const ParseError& malformed) {
    // Files are at most FileSystem::kMaxInputBytes long, so the line number fits.
    console_.Put("Error near line ").PutInt(static_cast<int32_t>(sr.LineNumber())).EndLine();
    sr.Report(Diagnostic::Severity::kError, rule::kSyntax, malformed.At(), malformed.what());
    result = false;
  }
  programFound_ = sr.inProgram;
  diagnostics_ = std::move(sr.Diagnostics());
  return result;
}
