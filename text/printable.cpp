#include "text/printable.h"

#include <cstdint>
#include <cstring>

#include "text/utf8.h"

namespace {

bool Escaped(char32_t cp) { return cp != '\t' && IsControl(cp); }

void AppendEscape(std::string& out, char32_t cp) {
  constexpr char kHex[] = "0123456789abcdef";
  if (cp < 0x80) {
    out.append("\\x").push_back(kHex[cp >> 4]);
    out.push_back(kHex[cp & 0xF]);
    return;
  }
  out.append("\\u00").push_back(kHex[(cp >> 4) & 0xF]);
  out.push_back(kHex[cp & 0xF]);
}

}  // namespace

void AppendPrintable(std::string& out, std::string_view text) {
  size_t plain = 0;  // the start of the run not yet appended
  for (size_t pos = 0; pos < text.size();) {
    const size_t at = pos;
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x20 && byte < 0x7F) {  // the common case, decoded without a call
      ++pos;
      continue;
    }
    const char32_t cp = NextCodePoint(text, pos);
    const bool illFormed = cp == 0xFFFD && text.substr(at, pos - at) != "\xEF\xBF\xBD";
    if (!Escaped(cp) && !illFormed) continue;
    out.append(text.substr(plain, at - plain));
    if (illFormed) {
      out.append("\xEF\xBF\xBD");
    } else {
      AppendEscape(out, cp);
    }
    plain = pos;
  }
  out.append(text.substr(plain));
}

bool IsPlainAscii(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighs = 0x8080808080808080;
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    // A byte below the blank borrows into its high bit; DEL carries into it; the bytes from
    // 0x80 have it already. A borrow or carry across bytes starts only at a byte that counts.
    const uint64_t belowBlank = (word - 0x20 * kOnes) & ~word & kHighs;
    const uint64_t delOrHigh = ((word + kOnes) | word) & kHighs;
    if ((belowBlank | delOrHigh) != 0) return false;
  }
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte >= 0x7F) return false;
  }
  return true;
}

std::string Printable(std::string_view text) {
  std::string out;
  AppendPrintable(out, text);
  return out;
}

size_t PrintableLength(std::string_view text, size_t& pos) {
  const char32_t cp = NextCodePoint(text, pos);
  if (!Escaped(cp)) return 1;
  return cp < 0x80 ? 4 : 6;
}
