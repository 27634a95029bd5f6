// The 2.0 program file as a whole: the project's header line, its targets and its program,
// saved through an atomic file so a failed write never damages an earlier file.
#include <cstring>

#include "driver/plc.h"
#include "io/background_sink.h"
#include "io/line_writer.h"
#include "writer/atomic_file.h"

void PLC::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  sw.Put(Indent).Put("Korvane2.0").EndLine();
  targets->WriteToTextStream(sw, Indent);
  program->WriteToTextStream(sw, Indent);
}

bool PLC::SaveToFile(const std::string& path) const {
  if (sideCopy_.valid()) sideCopy_.get();
  return WriteProjectFile(path);
}

bool PLC::WriteProjectFile(const std::string& path) const {
  AtomicFile file(path);
  bool written = file.Open();
  if (written) {
    // The kernel copies one block while the next is rendered.
    BackgroundSink background(file);
    LineWriter sw(background);
    WriteToTextStream(sw, "");
    written = sw.Flush() && background.Finish() && file.Commit();
  }
  if (!written) {
    ReportProblem(errors_, "cannot write " + path + ": " + std::strerror(file.error()));
    writeFailed_ = true;
  }
  return written;
}
