// Which of the two program formats a text is in, told by its first line that is not blank.
#pragma once
#include <string>

// True when the first non-blank line is "Korvane2.0"; anything else is read as 0.1.
bool IsFormat2_0(const std::string& content);
