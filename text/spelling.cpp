#include "text/spelling.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

// The distance of `a` and `b` capped at 2: at most one edit apart when they differ only where
// their common start and end leave off. What a hint with one edit allowed asks of every name
// of a program, in one pass over the two.
int DistanceUpToOne(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  size_t start = 0;
  while (start < a.size() && Upper(a[start]) == Upper(b[start])) ++start;
  size_t end = 0;  // common bytes at the end, not reaching into the common start
  while (end < a.size() - start && Upper(a[a.size() - 1 - end]) == Upper(b[b.size() - 1 - end])) ++end;
  const size_t differing = a.size() - start - end;  // in the shorter
  if (a.size() != b.size()) return differing == 0 ? 1 : 2;  // one byte more, or more than that
  if (differing == 0) return 0;
  if (differing == 1) return 1;
  const bool swapped = differing == 2 && Upper(a[start]) == Upper(b[start + 1]) &&
                       Upper(a[start + 1]) == Upper(b[start]);
  return swapped ? 1 : 2;
}

// True when `a` and `b` are certainly more than `maxEdits` edits apart, by a test cheap enough
// to run on every name of a program before measuring: lengths further apart than the edits
// allowed, or, with one edit, words of three letters or more whose first letters and last
// letters both differ (one edit changes at most one end of such a word, a swap included).
bool FarApart(std::string_view a, std::string_view b, int maxEdits) {
  const size_t longer = std::max(a.size(), b.size());
  const size_t shorter = std::min(a.size(), b.size());
  if (maxEdits < 0 || longer - shorter > static_cast<size_t>(maxEdits)) return true;
  if (maxEdits != 1 || shorter < 3) return false;
  return Upper(a.front()) != Upper(b.front()) && Upper(a.back()) != Upper(b.back());
}

}  // namespace

int SpellingDistance(std::string_view a, std::string_view b, int limit) {
  if (limit < 0) return limit + 1;  // nothing is within fewer than no edits
  const size_t longer = std::max(a.size(), b.size());
  const size_t shorter = std::min(a.size(), b.size());
  if (longer - shorter > static_cast<size_t>(limit)) return limit + 1;
  if (limit == 1) return DistanceUpToOne(a, b);
  // Three rows of the usual table: the one before last, the last, the current. Every value
  // is capped at `limit + 1`, and only the band of cells within `limit` of the diagonal can
  // be below the cap, so a row computes that band alone: a hint looks at every name of a
  // program, and with one edit allowed that is three cells a row instead of all of them.
  const int cap = limit + 1;
  const auto band = static_cast<size_t>(limit);
  const size_t width = b.size() + 1;
  constexpr size_t kOnStack = 64;
  int onStack[3 * kOnStack];
  std::vector<int> onHeap;
  int* cells = onStack;
  if (width > kOnStack) {
    onHeap.resize(3 * width);
    cells = onHeap.data();
  }
  int* before = cells;
  int* last = cells + width;
  int* row = cells + 2 * width;
  for (size_t j = 0; j < width; ++j) {
    last[j] = static_cast<int>(std::min(j, band + 1));
    before[j] = cap;
    row[j] = cap;
  }
  for (size_t i = 1; i <= a.size(); ++i) {
    const size_t from = i > band ? i - band : 1;
    const size_t to = std::min(b.size(), i + band);
    row[0] = static_cast<int>(std::min(i, band + 1));
    if (from > 1) row[from - 1] = cap;  // left of the band: what the band's first cell reads
    int best = row[0];
    for (size_t j = from; j <= to; ++j) {
      const int cost = Upper(a[i - 1]) == Upper(b[j - 1]) ? 0 : 1;
      int value = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + cost});
      if (i > 1 && j > 1 && Upper(a[i - 1]) == Upper(b[j - 2]) && Upper(a[i - 2]) == Upper(b[j - 1])) {
        value = std::min(value, before[j - 2] + 1);
      }
      row[j] = std::min(value, cap);
      best = std::min(best, row[j]);
    }
    if (to < b.size()) row[to + 1] = cap;  // right of the band: what the next row reads
    if (best > limit) return cap;
    std::swap(before, last);
    std::swap(last, row);
  }
  return std::min(last[b.size()], cap);
}

std::string_view ClosestSpelling(std::string_view word, std::span<const std::string_view> candidates,
                                 int maxEdits) {
  // One pass over the candidates, which may be every name of a program: the word itself
  // anywhere among them wins over all, then the first that differs only in letter case, then
  // the first of the nearest.
  std::string_view sameLetters;
  std::string_view closest;
  int closestDistance = maxEdits + 1;
  for (const std::string_view candidate : candidates) {
    if (!sameLetters.empty() || FarApart(word, candidate, maxEdits)) {
      if (candidate == word) return {};
      continue;
    }
    if (candidate == word) return {};
    if (EqualIgnoringCase(candidate, word)) {
      sameLetters = candidate;
      continue;
    }
    const int distance = SpellingDistance(word, candidate, maxEdits);
    // A word of one or two letters is within two edits of every short keyword.
    if (distance < closestDistance && distance < static_cast<int>(std::max(word.size(), candidate.size()))) {
      closest = candidate;
      closestDistance = distance;
    }
  }
  return sameLetters.empty() ? closest : sameLetters;
}

std::string_view ClosestSpelling(std::string_view word,
                                 std::initializer_list<std::string_view> candidates) {
  return ClosestSpelling(word, std::span<const std::string_view>(candidates.begin(), candidates.size()));
}

namespace {

std::string Hint(std::string_view closest) {
  if (closest.empty()) return {};
  std::string hint = " (did you mean \"";
  return hint.append(closest).append("\"?)");
}

// One edit leaves a word's first two letters or its last two as they were, when both words
// have five letters or more (the edit, a swap included, touches two neighbouring places at
// most, or shifts what follows it). A shorter word reads every candidate.
constexpr size_t kShortestIndexed = 6;

// A candidate's length (capped: longer ones share a key, which only widens what is read), which
// end, and that end's two letters without case.
uint64_t KeyOf(size_t length, bool last, char first, char second) {
  constexpr size_t kMostLength = (size_t{1} << 40) - 1;
  return static_cast<uint64_t>(std::min(length, kMostLength)) << 17 | (last ? 1u << 16 : 0u) |
         static_cast<uint64_t>(static_cast<unsigned char>(Upper(first))) << 8 |
         static_cast<unsigned char>(Upper(second));
}

uint64_t HeadKey(size_t length, std::string_view word) { return KeyOf(length, false, word[0], word[1]); }
uint64_t TailKey(size_t length, std::string_view word) {
  return KeyOf(length, true, word[word.size() - 2], word[word.size() - 1]);
}

}  // namespace

std::string DidYouMean(std::string_view word, std::span<const std::string_view> candidates,
                       int maxEdits) {
  return Hint(ClosestSpelling(word, candidates, maxEdits));
}

OneEditSpellings::OneEditSpellings(std::span<const std::string_view> candidates)
    : candidates_(candidates) {
  for (size_t i = 0; i < candidates.size(); ++i) {
    const std::string_view name = candidates[i];
    if (name.size() + 1 < kShortestIndexed) continue;  // too short for any indexed word
    byEnd_[HeadKey(name.size(), name)].push_back(static_cast<uint32_t>(i));
    byEnd_[TailKey(name.size(), name)].push_back(static_cast<uint32_t>(i));
  }
}

std::string_view OneEditSpellings::Closest(std::string_view word) const {
  if (word.size() < kShortestIndexed) return ClosestSpelling(word, candidates_, 1);
  // Every candidate that equals the word, differs from it in letter case only or lies one
  // edit away has a length within one of its own and shares its first two letters or its
  // last two: those, in the candidates' order, decide as all of them would.
  std::vector<uint32_t> near;
  for (size_t length = word.size() - 1; length <= word.size() + 1; ++length) {
    for (const uint64_t key : {HeadKey(length, word), TailKey(length, word)}) {
      const auto found = byEnd_.find(key);
      if (found != byEnd_.end()) near.insert(near.end(), found->second.begin(), found->second.end());
    }
  }
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  std::vector<std::string_view> texts;
  texts.reserve(near.size());
  for (const uint32_t at : near) texts.push_back(candidates_[at]);
  return ClosestSpelling(word, texts, 1);
}

std::string OneEditSpellings::DidYouMean(std::string_view word) const {
  return Hint(Closest(word));
}

std::string DidYouMean(std::string_view word, std::initializer_list<std::string_view> candidates) {
  return DidYouMean(word, std::span<const std::string_view>(candidates.begin(), candidates.size()));
}
