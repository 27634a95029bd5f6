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

}  // namespace

int SpellingDistance(std::string_view a, std::string_view b, int limit) {
  const size_t longer = std::max(a.size(), b.size());
  const size_t shorter = std::min(a.size(), b.size());
  if (longer - shorter > static_cast<size_t>(limit)) return limit + 1;
  // Three rows of the usual table: the one before last, the last, the current.
  std::vector<int> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) last[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = static_cast<int>(i);
    int best = row[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      const int cost = Upper(a[i - 1]) == Upper(b[j - 1]) ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + cost});
      if (i > 1 && j > 1 && Upper(a[i - 1]) == Upper(b[j - 2]) && Upper(a[i - 2]) == Upper(b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
      best = std::min(best, row[j]);
    }
    if (best > limit) return limit + 1;
    std::swap(before, last);
    std::swap(last, row);
  }
  return std::min(last[b.size()], limit + 1);
}

std::string_view ClosestSpelling(std::string_view word, std::span<const std::string_view> candidates,
                                 int maxEdits) {
  for (const std::string_view candidate : candidates) {
    if (candidate == word) return {};
  }
  for (const std::string_view candidate : candidates) {
    if (EqualIgnoringCase(candidate, word)) return candidate;
  }
  std::string_view closest;
  int closestDistance = maxEdits + 1;
  for (const std::string_view candidate : candidates) {
    const int distance = SpellingDistance(word, candidate, maxEdits);
    // A word of one or two letters is within two edits of every short keyword.
    if (distance < closestDistance && distance < static_cast<int>(std::max(word.size(), candidate.size()))) {
      closest = candidate;
      closestDistance = distance;
    }
  }
  return closest;
}

std::string_view ClosestSpelling(std::string_view word,
                                 std::initializer_list<std::string_view> candidates) {
  return ClosestSpelling(word, std::span<const std::string_view>(candidates.begin(), candidates.size()));
}

std::string DidYouMean(std::string_view word, std::span<const std::string_view> candidates,
                       int maxEdits) {
  const std::string_view closest = ClosestSpelling(word, candidates, maxEdits);
  if (closest.empty()) return {};
  std::string hint = " (did you mean \"";
  return hint.append(closest).append("\"?)");
}

std::string DidYouMean(std::string_view word, std::initializer_list<std::string_view> candidates) {
  return DidYouMean(word, std::span<const std::string_view>(candidates.begin(), candidates.size()));
}
