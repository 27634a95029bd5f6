/*
 * Parses the ladder file's decimal numbers: the text is trimmed and any sign is checked by hand,
 * then from_chars must take all that remains, within the type's range.
 */
#include "text/number.h"

#include <charconv>

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view StripAround(std::string_view text, bool (*isSpace)(char)) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Converts the whole of `digits` (which must start with a digit, after an optional '-').
template <typename T>
std::optional<T> ConvertWhole(std::string_view digits) {
  T value{};
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // A trailing byte, as in "12a", or an out-of-range value gives no value.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int32_t> ParseNumber(std::string_view text) {
  text = StripAround(text, IsNumberSpace);
  std::string_view digits = text;
  // The sign is skipped only to check that a digit follows, so "+-7" fails; "+7" converts "7",
  // while "-7" goes whole, since from_chars takes the '-'.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !IsAsciiDigit(digits.front())) return std::nullopt;
  // from_chars takes a '-' itself but not a '+'.
  return ConvertWhole<int32_t>(text.front() == '-' ? text : digits);
}

bool IsNumber(std::string_view text) { return ParseNumber(text).has_value(); }

bool BeginsAsNumber(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && IsNumberSpace(text[at])) ++at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  // The range is not checked, so "99999999999" begins as a number though ParseNumber rejects it.
  return at < text.size() && IsAsciiDigit(text[at]);
}

std::optional<int32_t> ParseUnsignedPattern(std::string_view text) {
  // Only blanks and tabs are trimmed here, and a '-' finds no digit after it, so "-1" fails.
  text = StripAround(text, IsBlankOrTab);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || !IsAsciiDigit(text.front())) return std::nullopt;
  const std::optional<uint32_t> value = ConvertWhole<uint32_t>(text);
  if (!value) return std::nullopt;
  // 4294967295 comes back as -1, the same 32 bits.
  return static_cast<int32_t>(*value);
}
