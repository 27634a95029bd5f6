#include "reader/format.h"

#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "text/trim.h"

bool IsFormat2_0(const std::string& content) {
  NullSink nowhere;
  LineWriter console(nowhere);
  LineReader sr(content, console);
  std::string_view line;
  while (sr.ReadLine(line)) {
    const std::string_view trimmed = Trim(line);
    if (!trimmed.empty()) return trimmed == "Korvane2.0";
  }
  return false;
}
