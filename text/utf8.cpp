/*
 * Checks, repairs and decodes UTF-8 around one test, ValidSequenceLength. It reads a lead byte's
 * class from InfoForLead and checks the bytes after it against the allowed ranges. IsValidUtf8 and
 * AppendRepairedUtf8 step through text by the lengths it returns, and NextCodePoint turns one
 * accepted sequence into its code point.
 */
#include "text/utf8.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Allowed range of the second byte after a given lead byte; later bytes are 80..BF.
struct LeadInfo {
  size_t length;
  unsigned char secondLow;
  unsigned char secondHigh;
};

// The narrowed second-byte ranges refuse overlong forms (E0, F0), surrogates (ED) and values past
// U+10FFFF (F4). C0, C1, F5..FF and a stray continuation byte give length 0.
LeadInfo InfoForLead(unsigned char lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

size_t ValidSequenceLength(std::string_view text, size_t pos, size_t& invalidLength) {
  const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  // byteAt(pos) is read unchecked, so pos must be below text.size().
  const LeadInfo info = InfoForLead(byteAt(pos));
  if (info.length == 0) {
    invalidLength = 1;
    return 0;
  }
  for (size_t k = 1; k < info.length; ++k) {
    const unsigned char low = k == 1 ? info.secondLow : 0x80;
    const unsigned char high = k == 1 ? info.secondHigh : 0xBF;
    // A sequence cut off by the end counts like a bad byte: "E2 82" at the end gives invalidLength
    // 2, one replacement for both bytes.
    if (pos + k >= text.size() || byteAt(pos + k) < low || byteAt(pos + k) > high) {
      invalidLength = k;
      return 0;
    }
  }
  return info.length;
}

bool IsValidUtf8(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    // Every line is checked: ASCII, nearly all of it, is passed eight bytes at a time.
    uint64_t eight;
    // The eight-byte step needs eight bytes left; memcpy reads them from any alignment.
    if (text.size() - pos >= sizeof eight) {
      std::memcpy(&eight, text.data() + pos, sizeof eight);
      if ((eight & 0x8080808080808080u) == 0) {
        pos += sizeof eight;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    size_t invalid = 0;
    const size_t length = ValidSequenceLength(text, pos, invalid);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

void AppendRepairedUtf8(std::string_view text, std::string& out, std::vector<size_t>* replacedAt) {
  size_t pos = 0;
  size_t validStart = 0;
  while (pos < text.size()) {
    size_t invalid = 0;
    const size_t length = ValidSequenceLength(text, pos, invalid);
    if (length != 0) {
      pos += length;
      continue;
    }
    out.append(text.substr(validStart, pos - validStart));
    // The offset is taken before the replacement is appended, so it points at its first byte. It
    // counts from the start of `out`, including whatever `out` held before.
    if (replacedAt != nullptr) replacedAt->push_back(out.size());
    out.append(kReplacement);
    pos += invalid;
    validStart = pos;
  }
  out.append(text.substr(validStart));
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

char32_t NextCodePoint(std::string_view text, size_t& pos) {
  size_t invalid = 0;
  const size_t length = ValidSequenceLength(text, pos, invalid);
  if (length == 0) {
    // One byte is skipped here, not invalidLength, so a cut-off sequence gives one U+FFFD per
    // byte.
    pos += 1;
    return 0xFFFD;
  }
  const auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[pos + i])); };
  char32_t cp = 0;
  switch (length) {
    case 1: cp = byte(0); break;
    // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    case 2: cp = ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F); break;
    case 3: cp = ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F); break;
    default:
      cp = ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
           (byte(3) & 0x3F);
  }
  pos += length;
  return cp;
}
