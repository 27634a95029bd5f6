/*
 * Writes a one-line report and flushes it at once.
 */
#include "driver/report.h"

#include "io/line_writer.h"

void ReportProblem(LineWriter& errors, std::string_view text) {
  errors.Put("korvane-compile: ").Put(text).EndLine();
  errors.Flush();
}
