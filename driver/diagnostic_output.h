// Where compiler mode's findings go: -Wno-NAME, -w and -Werror applied first, then printed
// as text at once, or gathered into one JSON or SARIF document on standard error at the end.
#pragma once
#include <memory>
#include <string_view>

#include "io/diagnostic.h"

class LineWriter;
struct Options;

// False when the warning options drop every warning of `rule`, so it need not be looked for.
bool WarningShown(const Options& options, std::string_view rule);

// Applies the warning options to `found`: false when it is not to be reported; a warning
// that -Werror makes an error comes back as one.
bool ApplyWarningOptions(const Options& options, Diagnostic& found);

class DiagnosticOutput {
 public:
  virtual ~DiagnosticOutput() = default;
  // A finding about the program in `file`, warning options already applied.
  virtual void Finding(std::string_view file, const Diagnostic& found) = 0;
  // A failure of the run about `file` (`file` may be empty): cannot read, cannot write,
  // refused. `text` is the message, "cannot read x.ld: No such file or directory".
  virtual void Problem(std::string_view file, std::string_view text) = 0;
  // Writes what was gathered; called once, at the end of the run.
  virtual void Finish() {}
};

// The output `options` ask for, on `errors`. `colorTerminal`: standard error is a terminal
// and NO_COLOR is not set, which --color=auto needs for colour.
std::unique_ptr<DiagnosticOutput> MakeDiagnosticOutput(const Options& options, LineWriter& errors,
                                                       bool colorTerminal);
