#include "driver/diagnostic_printer.h"

#include <charconv>

#include "io/diagnostic_rules.h"
#include "io/line_writer.h"
#include "text/printable.h"

namespace {

// The escape sequences terminals take for bold colours, and the one that ends them.
constexpr std::string_view kErrorColor = "\033[1;31m";
constexpr std::string_view kWarningColor = "\033[1;35m";
constexpr std::string_view kNoteColor = "\033[1;36m";
constexpr std::string_view kCaretColor = "\033[1;32m";
constexpr std::string_view kNoColor = "\033[0m";

// Blanks up to the column, keeping the line's own tabs so the caret lines up under them, and
// as many blanks as an escaped character takes in the printed line.
void PutCaretLine(LineWriter& errors, std::string_view line, int64_t column, bool color) {
  int64_t at = 1;
  for (size_t pos = 0; pos < line.size() && at < column; ++at) {
    if (line[pos] == '\t') {
      errors.Put('\t');
      ++pos;
      continue;
    }
    if (const auto byte = static_cast<unsigned char>(line[pos]); byte >= 0x20 && byte < 0x7F) {
      errors.Put(' ');  // printable ASCII, one column
      ++pos;
      continue;
    }
    for (size_t blanks = PrintableLength(line, pos); blanks > 0; --blanks) errors.Put(' ');
  }
  for (; at < column; ++at) errors.Put(' ');
  if (color) errors.Put(kCaretColor);
  errors.Put('^');
  if (color) errors.Put(kNoColor);
  errors.EndLine();
}

// The text as Printable shows it, without making a copy of the common text that needs no
// escape.
void PutPrintable(LineWriter& errors, std::string_view text) {
  if (IsPlainAscii(text)) {
    errors.Put(text);
  } else {
    errors.Put(Printable(text));
  }
}

void PutNumber(LineWriter& errors, int64_t number) {
  char digits[24];
  errors.Put(std::string_view(digits, std::to_chars(digits, digits + sizeof digits, number).ptr));
}

void PutPlace(LineWriter& errors, std::string_view fileName, int64_t line, int64_t column) {
  PutPrintable(errors, fileName);
  if (line > 0) PutNumber(errors.Put(':'), line);
  if (line > 0 && column > 0) PutNumber(errors.Put(':'), column);
  errors.Put(": ");
}

void PutSeverity(LineWriter& errors, std::string_view word, std::string_view colorCode, bool color) {
  if (color) errors.Put(colorCode);
  errors.Put(word).Put(':');
  if (color) errors.Put(kNoColor);
  errors.Put(' ');
}

void PutSource(LineWriter& errors, int64_t line, int64_t column, std::string_view source,
               bool color) {
  if (line <= 0) return;
  PutPrintable(errors, source);
  errors.EndLine();
  if (column > 0) PutCaretLine(errors, source, column, color);
}

// " [-Wrule]" for a warning, " [-Werror=rule]" for a warning made an error.
void PutRule(LineWriter& errors, const Diagnostic& found) {
  const RuleInfo* info = FindRule(found.rule);
  const bool warningRule = info != nullptr && info->severity == Diagnostic::Severity::kWarning;
  if (found.severity == Diagnostic::Severity::kWarning) {
    if (!found.rule.empty()) errors.Put(" [-W").Put(found.rule).Put(']');
  } else if (warningRule) {
    errors.Put(" [-Werror=").Put(found.rule).Put(']');
  }
}

}  // namespace

void PrintDiagnostic(LineWriter& errors, std::string_view fileName, const Diagnostic& found,
                     bool color) {
  const bool error = found.severity == Diagnostic::Severity::kError;
  PutPlace(errors, fileName, found.line, found.column);
  PutSeverity(errors, error ? "error" : "warning", error ? kErrorColor : kWarningColor, color);
  PutPrintable(errors, found.reason);
  PutRule(errors, found);
  errors.EndLine();
  PutSource(errors, found.line, found.column, found.sourceLine, color);
  for (const DiagnosticNote& note : found.notes) {
    PutPlace(errors, fileName, note.line, note.column);
    PutSeverity(errors, "note", kNoteColor, color);
    PutPrintable(errors, note.reason);
    errors.EndLine();
    PutSource(errors, note.line, note.column, note.sourceLine, color);
  }
}
