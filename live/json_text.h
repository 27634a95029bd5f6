// JSON texts for the live server's answers, written as the diagnostics' JSON writes them.
#pragma once
#include <string>
#include <string_view>

// `text` as a JSON string, quotes included; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);
// `value` as a JSON number, without a fraction for whole numbers.
std::string JsonNumber(double value);
