// Helpers shared by the unit tests: console and file text split into lines.
#pragma once
#include <string>
#include <vector>

// Splits at CR LF; text after the last CR LF (a label still waiting for its line) is kept as
// the last piece.
inline std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}
