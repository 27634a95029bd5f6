// A finding about a program file, with where it was found: produced while reading or
// compiling, printed by the run in the form its mode uses.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A place that explains a finding: "note: the next RUNG starts here".
struct DiagnosticNote {
  int64_t line = 0;    // 1-based; 0 when the note concerns the whole file
  int64_t column = 0;  // 1-based, in characters; 0 when there is none
  std::string reason;
  std::string sourceLine;
  int32_t field = -1;  // as Diagnostic::field
};

struct Diagnostic {
  enum class Severity { kWarning, kError };
  Severity severity = Severity::kError;
  int64_t line = 0;    // 1-based; 0 when the finding concerns the whole file
  int64_t column = 0;  // 1-based, in characters of the line as read; 0 when there is none
  std::string reason;
  std::string sourceLine;  // the line as read, shown under the message
  // The rule the finding belongs to (io/diagnostic_rules.h); a warning's rule is what
  // -Wno-NAME silences. Empty for findings that belong to none.
  std::string_view rule;
  // Set by findings made after reading, which know the element but not its text: the
  // blank-separated field of the element's line (0: the keyword at `column`) to point at.
  // The column moves there once the source line is attached.
  int32_t field = -1;
  std::vector<DiagnosticNote> notes;
};
