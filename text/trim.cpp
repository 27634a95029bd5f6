#include "text/trim.h"

namespace {

// White_Space outside ASCII, as UTF-8: U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000.
bool IsWideWhiteSpace(unsigned char a, unsigned char b, unsigned char c) {
  if (a == 0xE1) return b == 0x9A && c == 0x80;
  if (a == 0xE3) return b == 0x80 && c == 0x80;
  if (a != 0xE2) return false;
  if (b == 0x80) return c <= 0x8A || c == 0xA8 || c == 0xA9 || c == 0xAF;
  return b == 0x81 && c == 0x9F;
}

bool IsAsciiWhiteSpace(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

bool IsTwoByteWhiteSpace(unsigned char a, unsigned char b) {
  return a == 0xC2 && (b == 0x85 || b == 0xA0);
}

// Byte length of a white-space character at the front of `text`, or 0.
size_t LeadingSpaceLength(std::string_view text) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.empty()) return 0;
  if (IsAsciiWhiteSpace(at(0))) return 1;
  if (text.size() >= 2 && IsTwoByteWhiteSpace(at(0), at(1))) return 2;
  if (text.size() >= 3 && IsWideWhiteSpace(at(0), at(1), at(2))) return 3;
  return 0;
}

// Byte length of a white-space character at the back of `text`, or 0.
size_t TrailingSpaceLength(std::string_view text) {
  const size_t n = text.size();
  const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (n == 0) return 0;
  if (IsAsciiWhiteSpace(at(n - 1))) return 1;
  if (n >= 2 && IsTwoByteWhiteSpace(at(n - 2), at(n - 1))) return 2;
  if (n >= 3 && IsWideWhiteSpace(at(n - 3), at(n - 2), at(n - 1))) return 3;
  return 0;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  while (size_t n = LeadingSpaceLength(text)) text.remove_prefix(n);
  while (size_t n = TrailingSpaceLength(text)) text.remove_suffix(n);
  return text;
}
