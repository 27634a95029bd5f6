// A finding about a program file, with where it was found: produced while reading or
// compiling, printed by the run in the form its mode uses.
#pragma once
#include <cstdint>
#include <string>

struct Diagnostic {
  enum class Severity { kWarning, kError };
  Severity severity = Severity::kError;
  int64_t line = 0;    // 1-based; 0 when the finding concerns the whole file
  int64_t column = 0;  // 1-based, in characters of the line as read; 0 when there is none
  std::string reason;
  std::string sourceLine;  // the line as read, shown under the message
};
