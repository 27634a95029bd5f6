// The loader: reads the 0.1 file line by line and runs the top-level line loop under the one
// handler that catches the reader's own failure, a malformed line.
#include <memory>
#include <string>

#include "elements/plc.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "reader/parse_error.h"
#include "text/trim.h"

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
      if (line == "Korvane0.1") {
        unlistedTarget_ = Make<ELEM_TARGET>(this);
        selTarget = unlistedTarget_.get();
        selTarget->LoadFromTextStream(sr);
        targets->Add(std::move(unlistedTarget_));
        program->LoadFromTextStream(sr);
      } else if (line == "PROGRAM") {
        program->LoadFromTextStream(sr);
      } else if (!line.empty()) {
        sr.Ignored(line);
      }
    }
  } catch (const ParseError& malformed) {
    // Files are at most FileSystem::kMaxInputBytes long, so the line number fits.
    console_.Put("Error near line ").PutInt(static_cast<int32_t>(sr.LineNumber())).EndLine();
    sr.Report(Diagnostic::Severity::kError, malformed.At(), malformed.what());
    result = false;
  }
  programFound_ = sr.inProgram;
  diagnostics_ = std::move(sr.Diagnostics());
  return result;
}
