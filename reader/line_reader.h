// Line source of the 0.1 readers: UTF-8 text split at CR, LF or CR LF, a leading byte-order
// mark skipped, invalid UTF-8 already replaced by U+FFFD. Also carries the reading's console.
#pragma once
#include <string>
#include <string_view>

class LineWriter;

class LineReader {
 public:
  // Blocks may nest this deep inside a rung; the line that would open one more level fails.
  static constexpr int kMaxBlockDepth = 1000;

  LineReader(std::string content, LineWriter& console, std::string sourceName = "blink.ld");

  // The next line without its line end; false at the end of the text.
  bool ReadLine(std::string_view& line);

  LineWriter& Console() { return console_; }
  const std::string& SourceName() const { return sourceName_; }

  // Depth of the SERIES/PARALLEL block being read; ELEM_RUNG's reader keeps it up to date.
  int blockDepth = 0;

 private:
  std::string content_;
  size_t pos_ = 0;
  static constexpr size_t kUnknown = static_cast<size_t>(-1);
  size_t nextLf_ = kUnknown;  // the first LF at or after pos_, or the size when none is left
  LineWriter& console_;
  std::string sourceName_;
};
