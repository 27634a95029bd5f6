// Which of the two program formats a text is in, told by its first line that is not blank.
#pragma once
#include <string>
#include <string_view>

// True when the first non-blank line is "Korvane2.0"; anything else is read as 0.1.
bool IsFormat2_0(const std::string& content);

// The first line of `content` that is not blank, trimmed, as its bytes stand (a leading
// byte-order mark skipped); empty when every line is blank.
std::string_view FirstTextLine(std::string_view content);
