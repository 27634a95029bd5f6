/*
 * Measures text in terminal columns. It decodes UTF-8 and looks each code point up in two range
 * tables, each sorted by its first code point.
 */
#include "diagram/display_width.h"

#include <algorithm>
#include <iterator>

#include "text/utf8.h"

namespace {

struct Range {
  char32_t first, last;
};

// Combining marks and zero-width characters: drawn on the character before them.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F},
};

// East Asian wide and full-width characters, and the emoji blocks terminals draw wide.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// upper_bound finds the first range starting after `cp`, so only the range before it can hold
// `cp`. This needs the table sorted and free of overlaps. Example: 0x0E35 lands on {0x1AB0...};
// the range before is {0x0E34, 0x0E3A}, and 0x0E35 <= 0x0E3A, so it is a match.
template <size_t N>
bool InRanges(const Range (&ranges)[N], char32_t cp) {
  const Range* after = std::upper_bound(std::begin(ranges), std::end(ranges), cp,
                                        [](char32_t value, const Range& r) { return value < r.first; });
  return after != std::begin(ranges) && cp <= (after - 1)->last;
}

}  // namespace

int32_t CodePointWidth(char32_t cp) {
  // No range of either table starts below 0x300, so the searches are skipped.
  if (cp < 0x300) return 1;
  if (InRanges(kZeroWidth, cp)) return 0;
  return InRanges(kWide, cp) ? 2 : 1;
}

int32_t DisplayWidth(std::string_view text) {
  int32_t width = 0;
  for (size_t pos = 0; pos < text.size();) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {  // the common case, without decoding
      width += 1;
      ++pos;
    } else {
      // The loop relies on NextCodePoint moving `pos` past the bytes it decodes.
      width += CodePointWidth(NextCodePoint(text, pos));
    }
  }
  return width;
}
