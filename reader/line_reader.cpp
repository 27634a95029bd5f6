/*
 * Splits text, held whole or refilled from a ByteSource into one reusable buffer, into lines at
 * CR, LF or CR LF, replacing invalid UTF-8 and counting lines. NextLine drives reading: it skips a
 * byte-order mark once, finds the next line end from remembered LF and CR search positions, and
 * calls Refill when no complete line is buffered. Findings go into diagnostics_ through Report,
 * ReportAt and Unrecognised, placed by 1-based character columns. With open blocks tracked,
 * OpenedBlock, ClosedBlock and ReportNotClosedBefore keep a stack of open blocks and the columns
 * they began at, to place a missing END. Lines handed out are views that last until the next read.
 */
#include "reader/line_reader.h"

#include <algorithm>
#include <cstring>

#include "io/diagnostic_rules.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "reader/parse_error.h"
#include "reader/recovery.h"
#include "text/spelling.h"
#include "text/utf8.h"

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Bytes of the form 10xxxxxx continue a UTF-8 character, so ColumnOf counts only the bytes that
// are not.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

LineReader::LineReader(std::string content, LineWriter& console, std::string sourceName)
    : buffer_(std::move(content)),
      end_(buffer_.size()),
      console_(console),
      sourceName_(std::move(sourceName)) {}

LineReader::LineReader(ByteSource& source, LineWriter& console, std::string sourceName,
                       size_t bufferBytes)
    : source_(&source), console_(console), sourceName_(std::move(sourceName)) {
  // A small file needs no more room than itself and the byte that shows its end.
  const size_t expected = source.ExpectedSize();
  // For a 100-byte file and the default size, the buffer gets 101 bytes: after the 100 are read
  // one byte is still free, so the read that returns nothing needs no move or growth.
  if (expected > 0 && expected < bufferBytes) bufferBytes = expected + 1;
  buffer_.resize(std::max<size_t>(bufferBytes, 1));
}

void LineReader::SkipByteOrderMark() {
  started_ = true;
  while (source_ != nullptr && end_ - begin_ < kByteOrderMark.size()) Refill();
  if (std::string_view(buffer_.data() + begin_, end_ - begin_).starts_with(kByteOrderMark)) {
    begin_ += kByteOrderMark.size();
  }
}

void LineReader::Refill() {
  // Moving the unread bytes overwrites lines handed out before. The last line stays intact:
  // the end is found by a read that adds nothing, after moving nothing.
  if (end_ == buffer_.size()) {
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      // Search positions move down with the bytes, clamped at 0: with begin_ 100, lfScanned_ 150
      // becomes 50 and lfScanned_ 80 becomes 0.
      lfScanned_ = std::max(lfScanned_, begin_) - begin_;
      crScanned_ = std::max(crScanned_, begin_) - begin_;
      end_ -= begin_;
      begin_ = 0;
    } else {
      buffer_.resize(buffer_.size() * 2);  // one line fills the whole buffer
    }
  }
  size_t got = 0;
  std::string reason;
  const ReadResult result = source_->Read(buffer_.data() + end_, buffer_.size() - end_, got, reason);
  if (result != ReadResult::kRead) {
    // Any result but kRead ends reading; the reason travels in SourceUnreadable, flagged when the
    // source was too large.
    throw SourceUnreadable{std::move(reason), result == ReadResult::kTooLarge};
  }
  if (got == 0) source_ = nullptr;
  end_ += got;
}

void LineReader::TakeLine(size_t from, size_t to) {
  ++lineNumber_;
  const std::string_view raw(buffer_.data() + from, to - from);
  // Valid text is handed out as a view into the buffer; only an invalid line is copied into
  // repairedLine_ and reported once, at its first replacement.
  if (IsValidUtf8(raw)) {
    currentLine_ = raw;
    return;
  }
  // Replacements never take in a line end: CR and LF are never part of a UTF-8 sequence.
  repairedLine_.clear();
  replacements_.clear();
  AppendRepairedUtf8(raw, repairedLine_, &replacements_);
  currentLine_ = repairedLine_;
  Report(Diagnostic::Severity::kWarning, rule::kInvalidUtf8,
         currentLine_.substr(replacements_.front()), "invalid UTF-8, read as U+FFFD");
}

template <bool kRead>
bool LineReader::NextLine(std::string_view& line) {
  if (!started_) SkipByteOrderMark();
  for (;;) {
    // The next LF is remembered: a text with CR-only line ends would otherwise be searched
    // to the end of the buffer for every line.
    lfScanned_ = std::max(lfScanned_, begin_);
    // When lfScanned_ already rests on an LF found earlier no search is needed; otherwise the
    // search starts there, not at begin_.
    if (lfScanned_ == end_ || buffer_[lfScanned_] != '\n') {
      const void* lf = std::memchr(buffer_.data() + lfScanned_, '\n', end_ - lfScanned_);
      lfScanned_ = lf ? static_cast<size_t>(static_cast<const char*>(lf) - buffer_.data()) : end_;
    }
    // The next CR is remembered too, searched for up to end_: in text without CRs one search
    // covers every line of the buffer, and in text with them each search stops at the next.
    crScanned_ = std::max(crScanned_, begin_);
    if (crScanned_ < lfScanned_) {
      const void* cr = std::memchr(buffer_.data() + crScanned_, '\r', end_ - crScanned_);
      crScanned_ = cr ? static_cast<size_t>(static_cast<const char*>(cr) - buffer_.data()) : end_;
    }
    const size_t stop = std::min(crScanned_, lfScanned_);  // the first CR or LF, or end_
    if (stop < end_) {
      const bool atCr = buffer_[stop] == '\r';
      // A CR as the last buffered byte may be the first half of a CR LF split across reads;
      // refilling first keeps it one line end, not two.
      if (atCr && stop + 1 == end_ && source_ != nullptr) {
        Refill();  // an LF may follow in the next bytes
        continue;
      }
      size_t next = stop + 1;
      // CR LF is consumed as one end, so "a\r\nb" yields "a" and "b" with no empty line between.
      if (atCr && next < end_ && buffer_[next] == '\n') ++next;
      Take<kRead>(begin_, stop, line);
      begin_ = next;
      return true;
    }
    if (source_ == nullptr) {
      // Text ending in a line end yields no empty last line: "a\n" gives one line.
      if (begin_ == end_) return false;
      Take<kRead>(begin_, end_, line);
      begin_ = end_;
      return true;
    }
    Refill();
  }
}

template <bool kRead>
void LineReader::Take(size_t from, size_t to, std::string_view& line) {
  if constexpr (kRead) {
    TakeLine(from, to);
    line = currentLine_;
  } else {
    ++lineNumber_;
  }
}

bool LineReader::ReadLine(std::string_view& line) { return NextLine<true>(line); }

bool LineReader::SkipLine() {
  std::string_view unread;
  return NextLine<false>(unread);
}

int64_t LineReader::ColumnOf(std::string_view at) const {
  const char* begin = currentLine_.data();
  const char* end = begin + currentLine_.size();
  // A view with null data, such as the empty one ReportUnclosed passes, or one outside the current
  // line gives 0; a view one past the end is allowed.
  if (at.data() == nullptr || at.data() < begin || at.data() > end) return 0;
  int64_t column = 1;
  // Counting the bytes that start a character: in "aé b" with `at` at b, the bytes a, 0xC3 and the
  // blank count and 0xA9 does not, so the column is 4.
  for (const char* p = begin; p < at.data(); ++p) {
    if (!IsContinuationByte(*p)) ++column;
  }
  return column;
}

Diagnostic& LineReader::Report(Diagnostic::Severity severity, std::string_view rule,
                               std::string_view at, std::string reason) {
  Diagnostic& found = ReportAt(severity, rule, lineNumber_, ColumnOf(at), std::move(reason));
  if (!rules.linesAttachedLater) found.sourceLine = currentLine_;
  return found;
}

Diagnostic& LineReader::ReportAt(Diagnostic::Severity severity, std::string_view rule,
                                 int64_t line, int64_t column, std::string reason) {
  // The reference stays valid only until the next finding is added, since the vector may
  // reallocate.
  Diagnostic& found = diagnostics_.emplace_back();
  found.severity = severity;
  found.rule = rule;
  found.line = line;
  found.column = column;
  found.reason = std::move(reason);
  return found;
}

DiagnosticNote LineReader::NoteHere(std::string_view at, std::string reason) const {
  return {lineNumber_, ColumnOf(at), std::move(reason), std::string(currentLine_)};
}

void LineReader::EnterBlock(std::string_view line) {
  // Checked before counting: at depth 1000 the next block fails and the depth stays 1000.
  if (blockDepth_ >= kMaxBlockDepth) {
    throw ParseError("nesting deeper than " + std::to_string(kMaxBlockDepth) +
                         " levels is not supported",
                     line);
  }
  ++blockDepth_;
}

void LineReader::OpenedBlock(std::string_view keyword, std::string_view at) {
  if (!rules.trackOpenBlocks) return;
  openBlocks_.push_back({keyword, lineNumber_, ColumnOf(at)});
  openColumns_.Add(openBlocks_.back().column);
}

int& LineReader::OpenColumns::Count(int64_t column) {
  // Columns 0 to 255 count in the vector; others use the map, whose operator[] starts a new column
  // at 0.
  if (column >= 0 && column < kCounted) return counted_[static_cast<size_t>(column)];
  return deeper_[column];
}

// Only a column added before may be removed; a map entry falling to 0 is erased, so Has stays
// exact.
void LineReader::OpenColumns::Remove(int64_t column) {
  if (column >= 0 && column < kCounted) {
    --counted_[static_cast<size_t>(column)];
    return;
  }
  const auto deeper = deeper_.find(column);
  if (--deeper->second == 0) deeper_.erase(deeper);
}

bool LineReader::OpenColumns::Has(int64_t column) const {
  if (column >= 0 && column < kCounted) return counted_[static_cast<size_t>(column)] != 0;
  return deeper_.count(column) != 0;
}

void LineReader::PopBlock() {
  openColumns_.Remove(openBlocks_.back().column);
  openBlocks_.pop_back();
}

void LineReader::ClosedBlock(std::string_view at) {
  if (!rules.trackOpenBlocks || openBlocks_.empty()) return;
  const int64_t column = ColumnOf(at);
  const OpenBlock closed = openBlocks_.back();
  PopBlock();
  if (openBlocks_.empty()) {
    // Once no block is open, any earlier guess is stale.
    likelyUnclosed_ = {};
    return;
  }
  // Only the first guess is kept, and an END at its own block's column says nothing about a
  // missing one.
  if (likelyUnclosed_.line != 0 || column == closed.column) return;
  // Example: RUNG at column 1, SERIES at 3, PARALLEL at 5 without END; an END at 3 closes
  // PARALLEL, and since SERIES is open at 3, PARALLEL is taken as the block missing its END.
  if (openColumns_.Has(column)) {
    likelyUnclosed_ = closed;
    likelyUnclosedDepth_ = openBlocks_.size();
  }
}

const LineReader::OpenBlock& LineReader::LikelyUnclosed(size_t keep) const {
  // The guess counts only when it lay above the kept blocks; otherwise the innermost open block is
  // named.
  if (likelyUnclosed_.line != 0 && likelyUnclosedDepth_ >= keep) return likelyUnclosed_;
  return openBlocks_.back();
}

void LineReader::ReportNotClosedBefore(std::string_view at, size_t keep, std::string_view next) {
  if (openBlocks_.size() <= keep) return;
  const OpenBlock& culprit = LikelyUnclosed(keep);
  Diagnostic& found = ReportAt(Diagnostic::Severity::kError, rule::kSyntax, culprit.line,
                               culprit.column,
                               std::string(culprit.keyword) + " is not closed before " + std::string(next));
  found.notes.push_back(NoteHere(at, std::string(next) + " starts here"));
  while (openBlocks_.size() > keep) PopBlock();
  if (likelyUnclosedDepth_ >= keep) likelyUnclosed_ = {};
}

void LineReader::ReportUnclosed(std::string_view marker) {
  if (unclosedReported_) return;
  unclosedReported_ = true;
  // A rung the file cuts short is not the rung its author wrote: compiling it would run
  // a guess. The console run reads it as far as it goes, as it always has.
  const Diagnostic::Severity severity =
      rules.truncatedFileIsError ? Diagnostic::Severity::kError : Diagnostic::Severity::kWarning;
  // Without tracked blocks the finding stands on the last line read, at column 0 since `at` is
  // empty.
  if (openBlocks_.empty()) {
    Report(severity, rule::kSyntax, {},
           std::string(marker) + " not closed by END at the end of the file");
    return;
  }
  const OpenBlock& culprit = LikelyUnclosed(0);
  Diagnostic& found =
      ReportAt(severity, rule::kSyntax, culprit.line, culprit.column,
               std::string(culprit.keyword) + " is not closed by END before the end of the file");
  found.notes.push_back({lineNumber_, 0, "the file ends here", std::string(currentLine_)});
}

void LineReader::Ignored(std::string_view line, std::span<const std::string_view> expected) {
  console_.Put("Ignored : ").Put(line).EndLine();
  Unrecognised(line, expected);
}

void LineReader::Unrecognised(std::string_view line, std::span<const std::string_view> expected) {
  const std::string_view word = line.substr(0, line.find_first_of(" \t"));
  // A tab right after a keyword the section expects gets its own message, placed at the tab,
  // instead of an unknown-element report.
  if (rules.reportNearMisses && word.size() < line.size() && line[word.size()] == '\t' &&
      std::find(expected.begin(), expected.end(), word) != expected.end()) {
    Report(inProgram ? Diagnostic::Severity::kError : Diagnostic::Severity::kWarning,
           inProgram ? rule::kSyntax : rule::kUnknownLine, line.substr(word.size()),
           "a tab separates the fields of " + std::string(word) + "; fields are separated by single blanks");
    return;
  }
  const std::string hint = rules.reportNearMisses ? DidYouMean(word, expected) : std::string();
  if (inProgram) {
    Report(Diagnostic::Severity::kError, rule::kSyntax, line,
           "unknown element " + Quoted(word) + hint);
  } else {
    Report(Diagnostic::Severity::kWarning, rule::kUnknownLine, line,
           "unknown line ignored: " + Quoted(line) + hint);
  }
}

bool ReportNearMiss(LineReader& sr, std::string_view line, std::string_view keyword) {
  if (!sr.rules.reportNearMisses || ClosestSpelling(line, {keyword}).empty()) return false;
  sr.Report(Diagnostic::Severity::kError, rule::kSyntax, line,
            "unknown line " + Quoted(line) + " (did you mean " + Quoted(keyword) + "?)");
  return true;
}
