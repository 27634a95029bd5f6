#include "driver/diagnostic_printer.h"

#include "io/line_writer.h"

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Blanks up to the column, keeping the line's own tabs so the caret lines up under them.
void PutCaretLine(LineWriter& errors, std::string_view line, int64_t column) {
  int64_t at = 1;
  for (char c : line) {
    if (at >= column) break;
    if (IsContinuationByte(c)) continue;
    errors.Put(c == '\t' ? '\t' : ' ');
    ++at;
  }
  for (; at < column; ++at) errors.Put(' ');
  errors.Put('^').EndLine();
}

}  // namespace

void PrintDiagnostic(LineWriter& errors, std::string_view fileName, const Diagnostic& found) {
  errors.Put(fileName);
  if (found.line > 0) errors.Put(':').Put(std::to_string(found.line));
  if (found.line > 0 && found.column > 0) errors.Put(':').Put(std::to_string(found.column));
  errors.Put(found.severity == Diagnostic::Severity::kError ? ": error: " : ": warning: ");
  errors.Put(found.reason).EndLine();
  if (found.line <= 0) return;
  errors.Put(found.sourceLine).EndLine();
  if (found.column > 0) PutCaretLine(errors, found.sourceLine, found.column);
}
