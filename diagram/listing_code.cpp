#include "diagram/listing_code.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "diagram/page.h"

namespace {

// Every printable ASCII character from '#' on but "<" (which could end the script element)
// and "\" (which JSON escapes): 90 of them, 45 that end an index and 45 that go on. A blank,
// outside the set, ends a line.
const std::string& Digits() {
  static const std::string digits = [] {
    std::string all;
    for (char c = '#'; c <= '~'; ++c) {
      if (c != '<' && c != '\\') all.push_back(c);
    }
    return all;
  }();
  return digits;
}
constexpr uint32_t kBase = 45;
constexpr size_t kLinesBlock = size_t{1} << 20;

// Calls visit(piece) for the runs of blanks and of other characters that make up `line`, but
// for a single blank between two words, which the reader puts back between any two words.
template <typename Visit>
void ForEachPiece(std::string_view line, Visit visit) {
  for (size_t at = 0, end; at < line.size(); at = end) {
    const bool blank = line[at] == ' ';
    for (end = at; end < line.size() && (line[end] == ' ') == blank; ++end) {
    }
    if (!blank || end - at != 1 || at == 0 || end == line.size()) visit(line.substr(at, end - at));
  }
}

}  // namespace

std::string_view ListingCode::Piece(uint32_t slot) const {
  return std::string_view(text_).substr(start_[slot], start_[slot + 1] - start_[slot]);
}

void ListingCode::Grow() {
  table_.assign(table_.empty() ? 1024 : 2 * table_.size(), 0);
  const size_t mask = table_.size() - 1;
  for (uint32_t slot = 0; slot < hash_.size(); ++slot) {
    size_t at = hash_[slot] & mask;
    while (table_[at] != 0) at = (at + 1) & mask;
    table_[at] = slot + 1;
  }
}

uint32_t ListingCode::SlotOf(std::string_view piece) {
  if (start_.empty()) start_.push_back(0);
  if (2 * (hash_.size() + 1) > table_.size()) Grow();
  const auto hash = static_cast<uint32_t>(hashOf_(piece));
  const size_t mask = table_.size() - 1;
  size_t at = hash & mask;
  for (; table_[at] != 0; at = (at + 1) & mask) {
    const uint32_t slot = table_[at] - 1;
    if (hash_[slot] == hash && Piece(slot) == piece) return slot;
  }
  const auto slot = static_cast<uint32_t>(hash_.size());
  table_[at] = slot + 1;
  hash_.push_back(hash);
  text_.append(piece);
  start_.push_back(text_.size());
  uses_.push_back(0);
  return slot;
}

void ListingCode::Add(std::string_view line) {
  if (lines_.empty() || lines_.back().size() >= kLinesBlock) lines_.emplace_back().reserve(kLinesBlock + 256);
  std::string& block = lines_.back();
  ForEachPiece(line, [&](std::string_view piece) {
    const uint32_t slot = SlotOf(piece);
    ++uses_[slot];
    for (uint32_t rest = slot + 1; rest != 0; rest >>= 7) {
      block.push_back(static_cast<char>((rest & 0x7F) | (rest > 0x7F ? 0x80 : 0)));
    }
  });
  block.push_back('\0');
}

void ListingCode::Rank() {
  table_ = {};  // every line is in lines_ by now
  hash_ = {};
  order_.resize(uses_.size());
  std::iota(order_.begin(), order_.end(), 0u);
  // Ties go by first use, so the same listing always gives the same page.
  std::stable_sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) { return uses_[a] > uses_[b]; });
  rankOf_.resize(order_.size());
  for (uint32_t rank = 0; rank < order_.size(); ++rank) rankOf_[order_[rank]] = rank;
}

void ListingCode::WriteTable(HtmlWriter& html) const {
  html.Raw("[");
  for (size_t i = 0; i < order_.size(); ++i) html.Raw(i > 0 ? "," : "").JsonString(Piece(order_[i]));
  html.Raw("]");
}

void ListingCode::WriteDigits(HtmlWriter& html) { html.Raw("\"").Raw(Digits()).Raw("\""); }

namespace {

// The slot + 1 at `at` in a block of lines, read past.
uint32_t ReadSlot(const std::string& block, size_t& at) {
  uint32_t value = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(block[at++]);
    value |= static_cast<uint32_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return value;
  }
}

// Base 45, the most significant digit first; the last digit from the first half.
void AppendIndex(std::string& code, uint32_t index) {
  const std::string& digits = Digits();
  char text[8];  // a 32-bit number takes at most 6 digits
  char* first = std::end(text);
  *--first = digits[index % kBase];
  for (index /= kBase; index > 0; index /= kBase) *--first = digits[kBase + index % kBase];
  code.append(first, std::end(text));
}

}  // namespace

void ListingCode::WriteCode(HtmlWriter& html) {
  std::string code = "\"";
  for (const std::string& block : lines_) {
    for (size_t at = 0; at < block.size();) {
      if (block[at] == '\0') {
        code.push_back(' ');
        ++at;
      } else {
        AppendIndex(code, rankOf_[ReadSlot(block, at) - 1]);
      }
    }
    html.Raw(code);
    code.clear();
  }
  html.Raw("\"");
}

const std::string_view kListingDecodeScript = R"js(
const decodeListing = (table, digits, code) => {
  const half = digits.length / 2, value = new Int16Array(128).fill(-1);
  for (let i = 0; i < digits.length; i++) value[digits.charCodeAt(i)] = i;
  const lines = [];
  let line = "", afterWord = false, index = 0;
  for (let i = 0; i < code.length; i++) {
    const c = code.charCodeAt(i);
    if (c === 32) {
      lines.push(line);
      line = "";
      afterWord = false;
      continue;
    }
    const d = value[c];
    if (d >= half) {
      index = index * half + d - half;
      continue;
    }
    const piece = table[index * half + d];
    index = 0;
    const word = piece.charCodeAt(0) !== 32;
    if (word && afterWord) line += " ";
    line += piece;
    afterWord = word;
  }
  return lines;
};
)js";
