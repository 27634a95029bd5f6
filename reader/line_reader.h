// Line source of the 0.1 readers: UTF-8 text split at CR, LF or CR LF, a leading byte-order
// mark skipped, invalid UTF-8 already replaced by U+FFFD. It counts the lines it hands out,
// collects what the readers find, and carries the load's state (chip selection, depth).
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_set>
#include <string_view>
#include <vector>

#include "io/diagnostic.h"

class ByteSource;
class LineWriter;
struct Symbol;

class LineReader {
 public:
  // Blocks may nest this deep inside a rung; the line that would open one more level fails.
  static constexpr int kMaxBlockDepth = 1000;

  // Input is read through a buffer of this size, reused from line to line; only a line longer
  // than the buffer makes it grow.
  static constexpr size_t kBufferBytes = size_t{1} << 18;

  // Lines of text already in memory.
  LineReader(std::string content, LineWriter& console, std::string sourceName = "blink.ld");
  // Lines of `source`, which must outlive the reader. A read that fails ends the reading with
  // SourceUnreadable, thrown from ReadLine.
  LineReader(ByteSource& source, LineWriter& console, std::string sourceName,
             size_t bufferBytes = kBufferBytes);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its line end; false at the end of the text. The view stays valid
  // until the next call only.
  bool ReadLine(std::string_view& line);
  // 1-based number of the last line handed out; 0 before the first.
  int64_t LineNumber() const { return lineNumber_; }
  // The last line handed out, as read; still there after ReadLine found the end.
  std::string_view CurrentLine() const { return currentLine_; }
  // 1-based column, in characters, of the place `at` points to in the current line; 0 when
  // `at` does not point into it.
  int64_t ColumnOf(std::string_view at) const;

  // A finding on the current line at `at` (see ColumnOf).
  void Report(Diagnostic::Severity severity, std::string_view at, std::string reason);
  // A line the readers do not know: printed as "Ignored : " on the console, and reported:
  // an error from the program section on, a warning before it.
  void Ignored(std::string_view line);
  // The same without the console line, for lines the no-argument run skips silently.
  void Unrecognised(std::string_view line);
  std::vector<Diagnostic>& Diagnostics() { return diagnostics_; }

  LineWriter& Console() { return console_; }
  const std::string& SourceName() const { return sourceName_; }

  // One SERIES/PARALLEL level deeper for the block opened by `line`; a ParseError there when
  // that would pass kMaxBlockDepth. LeaveBlock undoes it.
  void EnterBlock(std::string_view line);
  void LeaveBlock() { --blockDepth_; }
  // The warning for a file that ends inside `marker`'s section, given once per load: the
  // innermost section is the first to notice.
  void ReportUnclosed(std::string_view marker);

  // The catalogue entry selected by the last MICRO= line of this load; negative for none.
  int32_t mcuOldFormat0_1 = 0;
  // True once the program section has begun.
  bool inProgram = false;
  // The I/O list's pins and names so far, to warn about one given twice.
  std::set<int32_t> ioPinsSeen;
  std::unordered_set<const Symbol*> ioNamesSeen;

 private:
  // The text not yet handed out is buffer_[begin_, end_); source_ is null once it has ended.
  ByteSource* source_ = nullptr;
  std::string buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool started_ = false;
  // Where the search for the current line's end stopped: no LF in [begin_, lfScanned_), where
  // an LF is when it is before end_; no CR in [begin_, crScanned_). Refills search only the
  // new bytes, so CR-only text and lines longer than a refill cost no rescans.
  size_t lfScanned_ = 0;
  size_t crScanned_ = 0;
  int64_t lineNumber_ = 0;
  std::string_view currentLine_;
  // The current line when it had invalid UTF-8, and where it was replaced.
  std::string repairedLine_;
  std::vector<size_t> replacements_;
  LineWriter& console_;
  std::string sourceName_;
  std::vector<Diagnostic> diagnostics_;
  int blockDepth_ = 0;
  bool unclosedReported_ = false;

  void SkipByteOrderMark();
  // Reads more of the source after end_, making room first; the end of the source clears
  // source_.
  void Refill();
  // Hands out buffer_[from, to) as the next line.
  void TakeLine(size_t from, size_t to);
};
