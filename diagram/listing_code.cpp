#include "diagram/listing_code.h"

#include <algorithm>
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

void ListingCode::Count(std::string_view line) {
  ForEachPiece(line, [&](std::string_view piece) {
    const auto [at, added] = slotOf_.try_emplace(std::string(piece), static_cast<uint32_t>(pieces_.size()));
    if (added) {
      pieces_.push_back(&at->first);
      uses_.push_back(0);
    }
    ++uses_[at->second];
  });
}

void ListingCode::Rank() {
  std::vector<uint32_t> order(pieces_.size());
  std::iota(order.begin(), order.end(), 0u);
  // Ties go by first use, so the same listing always gives the same page.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return uses_[a] > uses_[b]; });
  rankOf_.resize(order.size());
  for (uint32_t rank = 0; rank < order.size(); ++rank) rankOf_[order[rank]] = rank;
  std::vector<const std::string*> ranked(order.size());
  for (uint32_t rank = 0; rank < order.size(); ++rank) ranked[rank] = pieces_[order[rank]];
  pieces_.swap(ranked);
}

void ListingCode::WriteTable(HtmlWriter& html) const {
  html.Raw("[");
  for (size_t i = 0; i < pieces_.size(); ++i) html.Raw(i > 0 ? "," : "").JsonString(*pieces_[i]);
  html.Raw("]");
}

void ListingCode::WriteDigits(HtmlWriter& html) { html.Raw("\"").Raw(Digits()).Raw("\""); }

void ListingCode::WriteIndex(HtmlWriter& html, uint32_t index) {
  // Base 45, the most significant digit first; the last digit from the first half.
  digits_.clear();
  digits_.push_back(Digits()[index % kBase]);
  for (index /= kBase; index > 0; index /= kBase) digits_.push_back(Digits()[kBase + index % kBase]);
  std::reverse(digits_.begin(), digits_.end());
  html.Raw(digits_);
}

void ListingCode::WriteLine(HtmlWriter& html, std::string_view line) {
  ForEachPiece(line, [&](std::string_view piece) {
    // Every piece was counted, so it has its slot.
    WriteIndex(html, rankOf_[slotOf_.find(std::string(piece))->second]);
  });
  html.Raw(" ");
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
