// Findings made after reading know their line but not its text: one pass over the program's
// text keeps, once each, the lines the findings name, as read; each finding gets its lines'
// text when it is shown, and the column of one that names a field of its element's line
// moves onto that field.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/diagnostic.h"

class Findings;

class SourceLines {
 public:
  // The lines of `content` that `findings` name.
  SourceLines(std::string_view content, const Findings& findings);
  SourceLines(const SourceLines&) = delete;  // the texts point into it
  SourceLines& operator=(const SourceLines&) = delete;
  // Gives `found` and each of its notes without a text the text of its line, if it names one.
  void Attach(Diagnostic& found) const;

 private:
  // The text of `line`, or null when it was not kept.
  const std::string_view* Find(int64_t line) const;

  // A copy of `line` in blocks_.
  std::string_view Keep(std::string_view line);

  std::vector<int64_t> lines_;  // ascending
  std::vector<std::string_view> texts_;  // lines_[i]'s, in blocks_
  std::vector<std::string> blocks_;
};
