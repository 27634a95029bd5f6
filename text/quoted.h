// Quoting a text in a message: every room's reasons quote what they found the same way.
#pragma once
#include <string>
#include <string_view>

// `text` in double quotes.
std::string Quoted(std::string_view text);
