// Line source of the 0.1 readers: UTF-8 text split at CR, LF or CR LF, a leading byte-order
// mark skipped, invalid UTF-8 already replaced by U+FFFD. It counts the lines it hands out,
// collects what the readers find, and carries the load's state (chip selection, depth).
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <string_view>
#include <vector>

#include "io/diagnostic.h"
#include "reader/reading_rules.h"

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
  // Passes over the next line: counted, but neither checked nor handed out (CurrentLine stays
  // the last line read). False at the end of the text.
  bool SkipLine();
  // 1-based number of the last line handed out; 0 before the first.
  int64_t LineNumber() const { return lineNumber_; }
  // The last line handed out, as read; still there after ReadLine found the end.
  std::string_view CurrentLine() const { return currentLine_; }
  // 1-based column, in characters, of the place `at` points to in the current line; 0 when
  // `at` does not point into it.
  int64_t ColumnOf(std::string_view at) const;

  // A finding of `rule` on the current line at `at` (see ColumnOf).
  Diagnostic& Report(Diagnostic::Severity severity, std::string_view rule, std::string_view at,
                     std::string reason);
  // The same at a line and column read before.
  Diagnostic& ReportAt(Diagnostic::Severity severity, std::string_view rule, int64_t line,
                       int64_t column, std::string reason);
  // A note on the current line at `at`, for a finding made elsewhere.
  DiagnosticNote NoteHere(std::string_view at, std::string reason) const;
  // A line the readers do not know: printed as "Ignored : " on the console, and reported:
  // an error from the program section on, a warning before it. `expected` are the keywords
  // the line may have meant, for a "did you mean" hint.
  void Ignored(std::string_view line, std::span<const std::string_view> expected = {});
  // The same without the console line, for lines the no-argument run skips silently.
  void Unrecognised(std::string_view line, std::span<const std::string_view> expected = {});
  std::vector<Diagnostic>& Diagnostics() { return diagnostics_; }

  LineWriter& Console() { return console_; }
  const std::string& SourceName() const { return sourceName_; }

  // One SERIES/PARALLEL level deeper for the block opened by `line`; a ParseError there when
  // that would pass kMaxBlockDepth. LeaveBlock undoes it.
  void EnterBlock(std::string_view line);
  void LeaveBlock() { --blockDepth_; }
  // The warning for a file that ends inside `marker`'s section, given once per load: the
  // innermost section is the first to notice. With open blocks tracked it names the block that most
  // likely lacks its END (see OpenedBlock) at its opening line, with a note at the end.
  void ReportUnclosed(std::string_view marker);

  // With open blocks tracked, the reader keeps the blocks that are open (rungs, SERIES, PARALLEL and the 2.0
  // sections) with where they were opened, so a missing END is reported where it belongs:
  // the section opened by the trimmed line `at`, whose first word is `keyword`.
  void OpenedBlock(std::string_view keyword, std::string_view at);
  bool HasOpenBlocks() const { return !openBlocks_.empty(); }
  // The trimmed END line `at` closes the innermost open block. An END that stands at the
  // indentation of an enclosing block, not of the one it closes, marks the one it closes as
  // the likely owner of a missing END.
  void ClosedBlock(std::string_view at);
  // The error for blocks still open where the line `at` begins what they cannot hold (`next`:
  // "the next RUNG", "PROGRAM"): at the opening line of the block that most likely lacks its
  // END, with a note here. Every block above the first `keep` open ones is then closed.
  void ReportNotClosedBefore(std::string_view at, size_t keep, std::string_view next);

  // How strictly this reading treats what it could read more than one way; the console run's
  // lenient reading unless the caller injects other rules before the first line.
  ReadingRules rules;
  // With open blocks tracked: a RUNG line ended the rung being read; the program reader starts a new
  // rung without reading another line.
  bool rungPending = false;
  // With open blocks tracked: a PROGRAM line ended an I/O list; the target section ends with it.
  bool programPending = false;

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
  // Where the searches for the current line's end stopped: no LF in [begin_, lfScanned_), where
  // an LF is when it is before end_; no CR in [begin_, crScanned_), which may reach past that
  // LF (then the line ends there without a search for CR). Refills search only the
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
  struct OpenBlock {
    std::string_view keyword;  // a keyword of the kinds table: static text
    int64_t line;
    int64_t column;
  };
  std::vector<OpenBlock> openBlocks_;
  // How many open blocks start at each column: a counter per column for the indentations
  // programs use, a map for deeper ones, so opening and closing a block allocates nothing.
  class OpenColumns {
   public:
    void Add(int64_t column) { ++Count(column); }
    void Remove(int64_t column);
    bool Has(int64_t column) const;

   private:
    static constexpr int64_t kCounted = 256;
    int& Count(int64_t column);
    std::vector<int> counted_ = std::vector<int>(kCounted, 0);
    std::unordered_map<int64_t, int> deeper_;
  };
  OpenColumns openColumns_;
  // The block an END at an enclosing block's indentation closed, and how deep it was.
  OpenBlock likelyUnclosed_{};
  size_t likelyUnclosedDepth_ = 0;

  void PopBlock();
  // The open block that most likely lacks its END, among those above the first `keep`.
  const OpenBlock& LikelyUnclosed(size_t keep) const;

  void SkipByteOrderMark();
  // Reads more of the source after end_, making room first; the end of the source clears
  // source_.
  void Refill();
  // Finds the next line and moves past it and its line end, handing it out as `line` when
  // kRead, else only counting it; false at the end of the text.
  template <bool kRead>
  bool NextLine(std::string_view& line);
  template <bool kRead>
  void Take(size_t from, size_t to, std::string_view& line);
  // Hands out buffer_[from, to) as the next line.
  void TakeLine(size_t from, size_t to);
};
