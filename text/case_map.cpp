#include "text/case_map.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// Code points first, first+stride, ... up to last map to themselves plus delta; the ones
// skipped by a stride of 2 (the other half of an upper/lower pair) have no mapping.
struct UppercaseRange {
  char32_t first;
  char32_t last;
  uint8_t stride;
  int32_t delta;
};

constexpr UppercaseRange kUppercaseRanges[] = {
#include "text/case_table.inc"
};

// Binary search relies on this; a hand-edited table fails to compile instead of misbehaving.
constexpr bool RangesSortedAndDisjoint() {
  char32_t previousLast = 0x7F;  // ASCII is mapped by byte rule and must stay out of the table
  for (const UppercaseRange& range : kUppercaseRanges) {
    if (range.first <= previousLast || range.last < range.first) return false;
    if (range.stride != 1 && range.stride != 2) return false;
    previousLast = range.last;
  }
  return true;
}
static_assert(RangesSortedAndDisjoint());

constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the well-formed UTF-8 sequence of two to four bytes at text[pos]. Returns its length,
// or 0 when the bytes there are not well-formed (overlong, surrogate, beyond U+10FFFF,
// truncated, or a stray continuation byte).
size_t DecodeMultiByte(std::string_view text, size_t pos, char32_t& cp) {
  const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = byteAt(0);
  size_t length;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) secondLow = 0xA0;   // overlong below U+0800
    if (lead == 0xED) secondHigh = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;   // overlong below U+10000
    if (lead == 0xF4) secondHigh = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - pos < length) return 0;
  const unsigned char second = byteAt(1);
  if (second < secondLow || second > secondHigh) return 0;
  cp = (cp << 6) | (second & 0x3F);
  for (size_t i = 2; i < length; ++i) {
    if (!IsContinuation(byteAt(i))) return 0;
    cp = (cp << 6) | (byteAt(i) & 0x3F);
  }
  return length;
}

char Byte(char32_t bits) { return static_cast<char>(static_cast<unsigned char>(bits)); }

// Writes `cp` as UTF-8 at `at`; returns the end.
char* PutUtf8(char32_t cp, char* at) {
  if (cp < 0x80) {
    *at++ = Byte(cp);
  } else if (cp < 0x800) {
    *at++ = Byte(0xC0 | (cp >> 6));
    *at++ = Byte(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *at++ = Byte(0xE0 | (cp >> 12));
    *at++ = Byte(0x80 | ((cp >> 6) & 0x3F));
    *at++ = Byte(0x80 | (cp & 0x3F));
  } else {
    *at++ = Byte(0xF0 | (cp >> 18));
    *at++ = Byte(0x80 | ((cp >> 12) & 0x3F));
    *at++ = Byte(0x80 | ((cp >> 6) & 0x3F));
    *at++ = Byte(0x80 | (cp & 0x3F));
  }
  return at;
}

}  // namespace

char32_t SimpleUppercase(char32_t cp) {
  if (cp < 0x80) return static_cast<char32_t>(AsciiUpper(static_cast<char>(cp)));
  // The last range starting at or before cp is the only one that can hold it.
  const auto startsAfter = [](char32_t value, const UppercaseRange& range) {
    return value < range.first;
  };
  const auto after = std::upper_bound(std::begin(kUppercaseRanges), std::end(kUppercaseRanges),
                                      cp, startsAfter);
  if (after == std::begin(kUppercaseRanges)) return cp;
  const UppercaseRange& range = *std::prev(after);
  if (cp > range.last || (cp - range.first) % range.stride != 0) return cp;
  return static_cast<char32_t>(static_cast<int32_t>(cp) + range.delta);
}

char* WriteCaseKey(std::string_view name, char* out) {
  size_t pos = 0;
  // Every name read is mapped, and names are mostly ASCII: eight ASCII bytes at a time, each
  // of 'a'..'z' lowered by 0x20 (no byte below 0x80 carries into the next).
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  while (name.size() - pos >= sizeof(uint64_t)) {
    uint64_t eight;
    std::memcpy(&eight, name.data() + pos, sizeof eight);
    if ((eight & kHighBits) != 0) break;
    const uint64_t fromA = eight + 0x1F1F1F1F1F1F1F1Fu;   // high bit set from 'a' up
    const uint64_t pastZ = eight + 0x0505050505050505u;   // high bit set past 'z'
    eight -= ((fromA & ~pastZ) & kHighBits) >> 2;
    std::memcpy(out, &eight, sizeof eight);
    out += sizeof eight;
    pos += sizeof eight;
  }
  while (pos < name.size()) {
    const char byte = name[pos];
    if (static_cast<unsigned char>(byte) < 0x80) {
      *out++ = AsciiUpper(byte);
      ++pos;
      continue;
    }
    char32_t cp = 0;
    const size_t length = DecodeMultiByte(name, pos, cp);
    if (length == 0) {
      *out++ = byte;  // not UTF-8: keep the byte so distinct names keep distinct keys
      ++pos;
      continue;
    }
    const char32_t upper = SimpleUppercase(cp);
    if (upper == cp) {
      std::memcpy(out, name.data() + pos, length);
      out += length;
    } else {
      out = PutUtf8(upper, out);
    }
    pos += length;
  }
  return out;
}

void AppendCaseKey(std::string_view name, std::string& out) {
  const size_t start = out.size();
  out.resize(start + MostCaseKeyBytes(name.size()));
  char* const first = out.data() + start;
  out.resize(start + static_cast<size_t>(WriteCaseKey(name, first) - first));
}
