// Reading on after a malformed line: a recovering reading reports the line and goes on with the
// next, so one run shows every malformed line; the console run stops at the first, as it
// always has.
#pragma once
#include <string>
#include <string_view>

#include "io/diagnostic_rules.h"
#include "reader/line_reader.h"
#include "reader/parse_error.h"

// Runs `read` on the current line; when the rules recover after a malformed line, its ParseError is reported, not thrown.
template <typename Read>
void ReadRecovering(LineReader& sr, Read&& read) {
  if (!sr.rules.recoverAfterMalformedLine) return read();
  try {
    read();
  } catch (const ParseError& malformed) {
    sr.Report(Diagnostic::Severity::kError, rule::kSyntax, malformed.At(), malformed.what());
  }
}

// With near misses reported: true when the trimmed line `line` is not `keyword` but was most likely meant
// as it (a letter case or two letters off); the error saying so is reported, and the caller
// reads the line as `keyword`.
bool ReportNearMiss(LineReader& sr, std::string_view line, std::string_view keyword);
