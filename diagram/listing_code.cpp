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
constexpr size_t kCodeBlock = size_t{1} << 16;  // handed on in pieces about this large
// The listing's first lines whose pieces are numbered by use: a few hundred lines, where the
// instructions and words of the code are met; more gains little.
constexpr size_t kSample = size_t{1} << 14;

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

std::string_view ListingCode::Piece(uint32_t index) const {
  return std::string_view(text_).substr(start_[index], start_[index + 1] - start_[index]);
}

void ListingCode::Grow() {
  table_.assign(table_.empty() ? 1024 : 2 * table_.size(), 0);
  const size_t mask = table_.size() - 1;
  for (uint32_t index = 0; index < hash_.size(); ++index) {
    size_t at = hash_[index] & mask;
    while (table_[at] != 0) at = (at + 1) & mask;
    table_[at] = index + 1;
  }
}

uint32_t ListingCode::IndexOf(std::string_view piece) {
  if (start_.empty()) start_.push_back(0);
  if (2 * (hash_.size() + 1) > table_.size()) Grow();
  const auto hash = static_cast<uint32_t>(hashOf_(piece));
  const size_t mask = table_.size() - 1;
  size_t at = hash & mask;
  for (; table_[at] != 0; at = (at + 1) & mask) {
    const uint32_t index = table_[at] - 1;
    if (hash_[index] == hash && Piece(index) == piece) return index;
  }
  const auto index = static_cast<uint32_t>(hash_.size());
  table_[at] = index + 1;
  hash_.push_back(hash);
  text_.append(piece);
  start_.push_back(text_.size());
  return index;
}

void ListingCode::AddLine(std::string_view line) {
  if (sampling_) {
    sample_.append(line).push_back('\n');
    if (sample_.size() >= kSample) EndSample();
    return;
  }
  EncodeLine(line);
}

void ListingCode::EndSample() {
  sampling_ = false;
  // Every piece of the sample with its uses, first numbered as first seen.
  std::vector<uint64_t> uses;
  std::string_view lines(sample_);
  for (size_t end; (end = lines.find('\n')) != std::string_view::npos; lines.remove_prefix(end + 1)) {
    ForEachPiece(lines.substr(0, end), [&](std::string_view piece) {
      const uint32_t index = IndexOf(piece);
      if (index == uses.size()) uses.push_back(0);
      ++uses[index];
    });
  }
  // Ties go by first use, so the same listing always gives the same page.
  std::vector<uint32_t> order(uses.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return uses[a] > uses[b]; });
  const std::string seen = std::move(text_);
  const std::vector<uint64_t> seenStart = std::move(start_);
  text_.clear();
  start_.clear();
  hash_.clear();
  table_.clear();
  for (const uint32_t index : order) {
    IndexOf(std::string_view(seen).substr(seenStart[index], seenStart[index + 1] - seenStart[index]));
  }
  lines = sample_;
  for (size_t end; (end = lines.find('\n')) != std::string_view::npos; lines.remove_prefix(end + 1)) {
    EncodeLine(lines.substr(0, end));
  }
  std::string().swap(sample_);
}

void ListingCode::EncodeLine(std::string_view line) {
  ForEachPiece(line, [&](std::string_view piece) { AppendIndex(code_, IndexOf(piece)); });
  code_.push_back(' ');
  if (code_.size() >= kCodeBlock) {
    html_.Raw(code_);
    code_.clear();
  }
}

bool ListingCode::Write(std::string_view bytes) {
  size_t start = 0;
  for (size_t end; (end = bytes.find('\n', start)) != std::string_view::npos; start = end + 1) {
    const std::string_view piece = bytes.substr(start, end - start);
    if (split_.empty()) {
      AddLine(piece);
    } else {
      AddLine(split_.append(piece));
      split_.clear();
    }
  }
  split_.append(bytes.substr(start));
  return true;
}

void ListingCode::Finish() {
  if (!split_.empty()) AddLine(split_);
  split_.clear();
  if (sampling_) EndSample();
  html_.Raw(code_);
  code_.clear();
}

void ListingCode::WriteTable(HtmlWriter& html) const {
  html.Raw("[");
  for (uint32_t i = 0; i < hash_.size(); ++i) html.Raw(i > 0 ? "," : "").JsonString(Piece(i));
  html.Raw("]");
}

void ListingCode::WriteDigits(HtmlWriter& html) { html.Raw("\"").Raw(Digits()).Raw("\""); }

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
