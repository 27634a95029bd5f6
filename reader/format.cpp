/*
 * Tells a 2.0 file from a 0.1 one: after any byte-order mark, its first non-blank line, trimmed,
 * must be the 2.0 header.
 */
#include "reader/format.h"

#include "text/trim.h"

std::string_view FirstTextLine(std::string_view content) {
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  while (!content.empty()) {
    const size_t end = content.find_first_of("\r\n");
    const std::string_view line = Trim(content.substr(0, end));
    if (!line.empty()) return line;
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return {};
}

bool IsFormat2_0(const std::string& content) { return FirstTextLine(content) == "Korvane2.0"; }
