// The line source of the 0.1 readers: line ends, the byte-order mark, the last line, NUL
// bytes and the repair of invalid UTF-8.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "tests/test_support.h"

namespace {

// What one way of reading a text gave: its lines, the findings made on them, and the line the
// reader still shows once it found the end.
struct ReadResultOfText {
  std::vector<std::string> lines;
  std::vector<std::string> findings;  // "line:column: reason [source line]"
  std::string lastLine;
};

ReadResultOfText ReadWith(LineReader& sr, StringSink& sink, LineWriter& console) {
  ReadResultOfText result;
  std::string_view line;
  while (sr.ReadLine(line)) result.lines.emplace_back(line);
  // The end stays the end.
  EXPECT_FALSE(sr.ReadLine(line));
  result.lastLine = sr.CurrentLine();
  for (const Diagnostic& found : sr.Diagnostics()) {
    result.findings.push_back(std::to_string(found.line) + ":" + std::to_string(found.column) +
                              ": " + found.reason + " [" + found.sourceLine + "]");
  }
  console.Flush();
  EXPECT_EQ(sink.text, "") << "reading prints nothing";
  return result;
}

// Lines skipped with SkipLine are counted as ReadLine counts them: reading every other line
// (starting with the first or the second) gives those lines of `all`, under their numbers, and
// the count at the end is the same.
void ExpectSkippingCountsAsReading(LineReader& sr, const std::vector<std::string>& all, bool readFirst) {
  std::string_view line;
  for (bool read = readFirst;; read = !read) {
    if (!read) {
      if (!sr.SkipLine()) break;
      continue;
    }
    if (!sr.ReadLine(line)) break;
    ASSERT_GE(sr.LineNumber(), 1);
    ASSERT_LE(sr.LineNumber(), static_cast<int64_t>(all.size()));
    EXPECT_EQ(line, all[static_cast<size_t>(sr.LineNumber() - 1)]) << "line " << sr.LineNumber();
  }
  EXPECT_EQ(sr.LineNumber(), static_cast<int64_t>(all.size()));
  EXPECT_FALSE(sr.SkipLine());
  EXPECT_FALSE(sr.ReadLine(line));
}

// `content` read from memory, after checking that reading it through a source that hands
// out 1, 2 or 3 bytes at a time into buffers of 1 to 5 bytes (so that every line end, mark and
// sequence is cut somewhere, and lines outgrow the buffer) gives the same lines, findings and
// last line.
ReadResultOfText ReadEveryWay(const std::string& content) {
  StringSink sink;
  LineWriter console(sink);
  LineReader whole(content, console, "blink.ld");
  const ReadResultOfText expected = ReadWith(whole, sink, console);
  for (const size_t piece : {1, 2, 3, 1000}) {
    for (const size_t buffer : {1, 2, 3, 5, 1 << 18}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece) + ", buffer of " + std::to_string(buffer));
      ChoppedSource source(content, piece);
      LineReader streamed(source, console, "blink.ld", buffer);
      const ReadResultOfText got = ReadWith(streamed, sink, console);
      EXPECT_EQ(got.lines, expected.lines);
      EXPECT_EQ(got.findings, expected.findings);
      EXPECT_EQ(got.lastLine, expected.lastLine);
      for (const bool readFirst : {true, false}) {
        ChoppedSource again(content, piece);
        LineReader skipping(again, console, "blink.ld", buffer);
        ExpectSkippingCountsAsReading(skipping, expected.lines, readFirst);
      }
    }
  }
  return expected;
}

std::vector<std::string> ReadAll(const std::string& content) { return ReadEveryWay(content).lines; }

using Lines = std::vector<std::string>;
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kFFFD = "\xEF\xBF\xBD";

struct ReaderCase {
  std::string content;
  Lines expected;
  const char* what;
};

TEST(LineReader, SplitsAtEveryKindOfLineEnd) {
  const ReaderCase cases[] = {
      {"a\rb", {"a", "b"}, "CR"},
      {"a\nb", {"a", "b"}, "LF"},
      {"a\r\nb", {"a", "b"}, "CR LF"},
      {"a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}, "mixed"},
      {"a\n\rb", {"a", "", "b"}, "LF then CR ends two lines"},
      {"a\r\rb", {"a", "", "b"}, "two CR"},
      {"a\r\r\nb", {"a", "", "b"}, "CR then CR LF"},
      {"a\n\nb", {"a", "", "b"}, "empty line between"},
      {"\n", {""}, "one empty line"},
      {"\r\n\r\n", {"", ""}, "two empty lines"},
      {"a", {"a"}, "last line without an end"},
      {"a\n", {"a"}, "a final line end opens no further line"},
      {"a\nb", {"a", "b"}, "last line after a line end"},
      {"", {}, "empty content"},
      {"  x\t\r\n", {"  x\t"}, "lines are not trimmed here"},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadAll(c.content), c.expected);
  }
}

TEST(LineReader, SkipsAByteOrderMarkOnlyAtTheStart) {
  const std::string bom(kBom);
  const ReaderCase cases[] = {
      {bom + "Korvane0.1\r\nEND", {"Korvane0.1", "END"}, "leading mark"},
      {bom, {}, "nothing but the mark"},
      {bom + "\n", {""}, "mark then an empty line"},
      {bom + bom + "a", {bom + "a"}, "a second mark is text"},
      {"a\n" + bom + "b", {"a", bom + "b"}, "a mark on a later line is text"},
      {"x" + bom, {"x" + bom}, "a mark after text is text"},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadAll(c.content), c.expected);
  }
}

TEST(LineReader, KeepsNulBytesInsideLines) {
  const std::string content("a\0b\n\0\r\nc\0", 9);
  const Lines expected = {std::string("a\0b", 3), std::string("\0", 1), std::string("c\0", 2)};
  EXPECT_EQ(ReadAll(content), expected);
}

TEST(LineReader, ReplacesInvalidUtf8WithoutLosingLineEnds) {
  const std::string r(kFFFD);
  const ReaderCase cases[] = {
      {"a\xFF\nb", {"a" + r, "b"}, "invalid byte before LF"},
      {"\xE0\x80\r\nx", {r + r, "x"}, "two subparts, two replacements"},
      {"\xC3\rx", {r, "x"}, "lone lead before CR"},
      {"ok\n\xF0\x9F\x98", {"ok", r}, "truncated sequence at the very end"},
      {"\xEF\xBB" "A\n", {r + "A"}, "a cut byte-order mark is invalid text, not a mark"},
      {std::string(kBom) + "\xFF", {r}, "mark skipped, invalid byte after it replaced"},
      {"\xC3\xA4\n\xE2\x82\xAC", {"\xC3\xA4", "\xE2\x82\xAC"}, "valid text untouched"},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadAll(c.content), c.expected);
  }
}

TEST(LineReader, WarnsOncePerRepairedLineAtItsFirstReplacement) {
  const std::string r(kFFFD);
  const ReadResultOfText read =
      ReadEveryWay("ok\n\xC3\xA4x\xFFy\xFEz\r\n\xE2\x82\r" + std::string(kBom) + "\xF0\x9F");
  EXPECT_EQ(read.lines, (Lines{"ok", "\xC3\xA4x" + r + "y" + r + "z", r, std::string(kBom) + r}));
  EXPECT_EQ(read.findings,
            (Lines{"2:3: invalid UTF-8, read as U+FFFD [\xC3\xA4x" + r + "y" + r + "z]",
                   "3:1: invalid UTF-8, read as U+FFFD [" + r + "]",
                   "4:2: invalid UTF-8, read as U+FFFD [" + std::string(kBom) + r + "]"}));
}

TEST(LineReader, LinesLongerThanTheBufferAndCrOnlyText) {
  // One line far longer than the buffer, then many short CR-only lines that fill it many
  // times over, arriving in pieces that do not divide either.
  const std::string longLine(300'000, 'x');
  std::string content = longLine + "\r\n";
  for (int i = 0; i < 20'000; ++i) content.append("L").append(std::to_string(i)).append("\r");
  ChoppedSource source(content, 7'919);
  StringSink sink;
  LineWriter console(sink);
  LineReader sr(source, console, "blink.ld", 4'096);
  std::string_view line;
  ASSERT_TRUE(sr.ReadLine(line));
  EXPECT_EQ(line, longLine);
  int count = 0;
  for (; sr.ReadLine(line); ++count) {
    if (line != "L" + std::to_string(count)) {
      ADD_FAILURE() << "line " << sr.LineNumber() << " is \"" << line << "\"";
      break;
    }
  }
  EXPECT_EQ(count, 20'000);
  EXPECT_EQ(sr.LineNumber(), 20'001);
  EXPECT_EQ(sr.CurrentLine(), "L19999");
}

TEST(LineReader, AFailedReadPartWayEndsTheReadingWithItsReason) {
  struct FailureCase {
    ReadResult result;
    std::string reason;
  };
  const FailureCase cases[] = {
      {ReadResult::kFailed, "Input/output error"},
      {ReadResult::kTooLarge, "input larger than 5 bytes"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.reason);
    ChoppedSource source("a\nb\nc\nd\n", 2);
    source.FailAfter(5, c.result, c.reason);
    StringSink sink;
    LineWriter console(sink);
    LineReader sr(source, console, "blink.ld", 3);
    Lines lines;
    std::string_view line;
    try {
      while (sr.ReadLine(line)) lines.emplace_back(line);
      ADD_FAILURE() << "the reading ended without the failure";
    } catch (const SourceUnreadable& unreadable) {
      EXPECT_EQ(unreadable.reason, c.reason);
      EXPECT_EQ(unreadable.tooLarge, c.result == ReadResult::kTooLarge);
    }
    // What came before the failure was handed out; "c" never had its line end.
    EXPECT_EQ(lines, (Lines{"a", "b"}));
  }
}

}  // namespace

namespace {

// A sink that, like an in-memory text, allocates on every write and so may throw.
class ThrowingSink : public OutputSink {
 public:
  bool Write(std::string_view bytes) override {
    ++writes;
    throw std::bad_alloc();
    return !bytes.empty();
  }
  int writes = 0;
};

}  // namespace

// A writer left by an exception drops its buffered bytes rather than flushing them into a
// sink that could throw again, which would end the process instead of reporting the failure.
TEST(LineWriter, AnExceptionLeavingItsScopeIsNotThrownOverByTheFlush) {
  ThrowingSink sink;
  EXPECT_THROW(
      {
        LineWriter writer(sink, LineWriter::LineEnd::kLf);
        writer.Line("buffered");
        throw std::runtime_error("the run failed");
      },
      std::runtime_error);
  EXPECT_EQ(sink.writes, 0);
  EXPECT_THROW(
      {
        LineWriter writer(sink, LineWriter::LineEnd::kLf);
        writer.Line("flushed");
        writer.Flush();
      },
      std::bad_alloc);
  EXPECT_EQ(sink.writes, 1);
}
