// Helpers shared by the unit tests: console and file text split into lines, and a project
// loaded from text in memory with its console and error output.
#pragma once
#include <string>
#include <vector>

#include "driver/plc.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "reader/mcu_selection.h"

// Splits at CR LF; text after the last CR LF (a label still waiting for its line) is kept as
// the last piece.
inline std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A fresh project, read from text by the loader's own line loop. The catalogue selection is
// reset to its start-up value, so tests do not depend on each other.
class LoadedProject {
 public:
  LoadedProject() { mcuOldFormat0_1 = 0; }

  bool Load(std::string content) {
    LineReader sr(std::move(content), console, "blink.ld");
    const bool result = plc.LoadFromLines(sr);
    console.Flush();
    errors.Flush();
    return result;
  }
  std::vector<std::string> ConsoleLines() {
    console.Flush();
    return SplitCrLf(consoleSink.text);
  }

  StringSink consoleSink;
  StringSink errorSink;
  LineWriter console{consoleSink};
  LineWriter errors{errorSink, "\n"};
  PLC plc{console, errors};
};
