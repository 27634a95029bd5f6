// Trimming of the Unicode White_Space characters from both ends of a line.
// The one trim every reader uses before it tests a line.
#pragma once
#include <string_view>

std::string_view Trim(std::string_view text);
