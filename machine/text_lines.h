// The lines of a text in memory, each without its LF or CR LF end, numbered from 1: how the
// machine reads listings and stimulus files.
#pragma once
#include <cstdint>
#include <string_view>

// Calls `visit(line, number)` for every line; returns the number of the last.
template <typename Visit>
int64_t ForEachLine(std::string_view text, Visit&& visit) {
  int64_t number = 0;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    visit(line, ++number);
  }
  return number;
}
