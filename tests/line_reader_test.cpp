// The line source of the 0.1 readers: line ends, the byte-order mark, the last line, NUL
// bytes and the repair of invalid UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "io/line_writer.h"
#include "reader/line_reader.h"

namespace {

std::vector<std::string> ReadAll(std::string content) {
  StringSink sink;
  LineWriter console(sink);
  LineReader sr(std::move(content), console, "blink.ld");
  std::vector<std::string> lines;
  std::string_view line;
  while (sr.ReadLine(line)) lines.emplace_back(line);
  // The end stays the end.
  EXPECT_FALSE(sr.ReadLine(line));
  console.Flush();
  EXPECT_EQ(sink.text, "") << "reading prints nothing";
  return lines;
}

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

}  // namespace
