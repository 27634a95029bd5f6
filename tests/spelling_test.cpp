// The edit distance of the hints against the whole table it abbreviates: every cell of the
// table computed, no early end, on random words of a small alphabet so that near words are
// common.
#include "text/spelling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Insertions, deletions, substitutions and swaps of neighbours, letters without case.
int WholeTableDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const int cost = Upper(a[i - 1]) == Upper(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && Upper(a[i - 1]) == Upper(b[j - 2]) && Upper(a[i - 2]) == Upper(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::string RandomWord(std::mt19937& random, size_t longest) {
  static constexpr char kLetters[] = {'a', 'b', 'A', 'B', 'c', '_', '\xC3', '\xA9'};
  std::string word(std::uniform_int_distribution<size_t>(0, longest)(random), ' ');
  for (char& c : word) c = kLetters[std::uniform_int_distribution<size_t>(0, 7)(random)];
  return word;
}

// A word a few random edits away from `word`, so that distances at and around the limit come up.
std::string Edited(std::mt19937& random, std::string word) {
  const int edits = std::uniform_int_distribution<int>(0, 3)(random);
  for (int e = 0; e < edits; ++e) {
    const size_t at = std::uniform_int_distribution<size_t>(0, word.size())(random);
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
      case 0: word.insert(at, 1, 'b'); break;
      case 1: if (at < word.size()) word.erase(at, 1); break;
      case 2: if (at < word.size()) word[at] = 'c'; break;
      default: if (at + 1 < word.size()) std::swap(word[at], word[at + 1]); break;
    }
  }
  return word;
}

TEST(Spelling, DistanceIsTheWholeTablesCappedAtTheLimit) {
  std::mt19937 random(20261214);
  for (int round = 0; round < 20000; ++round) {
    // Mostly short words; some longer than the distance keeps on its stack.
    const size_t longest = round % 10 == 0 ? 150 : 12;
    const std::string a = RandomWord(random, longest);
    const std::string b = round % 2 == 0 ? Edited(random, a) : RandomWord(random, longest);
    const int whole = WholeTableDistance(a, b);
    for (int limit = -1; limit <= 4; ++limit) {
      ASSERT_EQ(SpellingDistance(a, b, limit), std::min(whole, limit + 1))
          << '"' << a << "\" \"" << b << "\" limit " << limit;
    }
  }
}

// The rule of the hints, spelt out in three passes: the word itself among the candidates
// means no hint; else the first that differs only in ASCII letter case; else the first of the
// nearest within `maxEdits`, unless that distance covers a whole word.
std::string_view ThreePassClosest(std::string_view word, const std::vector<std::string_view>& candidates,
                                  int maxEdits) {
  for (const std::string_view candidate : candidates) {
    if (candidate == word) return {};
  }
  const auto sameLetters = [&](std::string_view candidate) {
    return candidate.size() == word.size() &&
           std::equal(candidate.begin(), candidate.end(), word.begin(),
                      [](char x, char y) { return Upper(x) == Upper(y); });
  };
  for (const std::string_view candidate : candidates) {
    if (sameLetters(candidate)) return candidate;
  }
  std::string_view closest;
  int closestDistance = maxEdits + 1;
  for (const std::string_view candidate : candidates) {
    const int distance = std::min(WholeTableDistance(std::string(word), std::string(candidate)), maxEdits + 1);
    if (distance < closestDistance && distance < static_cast<int>(std::max(word.size(), candidate.size()))) {
      closest = candidate;
      closestDistance = distance;
    }
  }
  return closest;
}

TEST(Spelling, ClosestIsTheFirstByTheRuleOfHints) {
  std::mt19937 random(1214);
  for (int round = 0; round < 5000; ++round) {
    // Words of up to 6 letters, and of up to 9 for the index, which reads all candidates for
    // words under 6.
    const size_t longest = round % 4 < 2 ? 6 : 9;
    const std::string word = RandomWord(random, longest);
    std::vector<std::string> texts;
    const size_t count = std::uniform_int_distribution<size_t>(0, 12)(random);
    for (size_t i = 0; i < count; ++i) {
      switch (std::uniform_int_distribution<int>(0, 9)(random)) {
        case 0: texts.push_back(word); break;  // the word itself
        case 1: case 2: {  // the word in other letter case
          std::string other = word;
          for (char& c : other) c = c == 'a' ? 'A' : c == 'A' ? 'a' : c == 'b' ? 'B' : c;
          texts.push_back(other);
          break;
        }
        case 3: case 4: texts.push_back(RandomWord(random, longest)); break;
        default: texts.push_back(Edited(random, word)); break;
      }
    }
    const std::vector<std::string_view> candidates(texts.begin(), texts.end());
    const int maxEdits = 1 + round % 2;
    const std::string_view expected = ThreePassClosest(word, candidates, maxEdits);
    const std::string_view found = ClosestSpelling(word, candidates, maxEdits);
    ASSERT_EQ(found, expected) << '"' << word << "\" with " << count << " candidates";
    // The very candidate, not an equal one: the first by the rule.
    if (!expected.empty()) EXPECT_EQ(found.data(), expected.data());
    if (maxEdits == 1) {
      const std::string_view indexed = OneEditSpellings(candidates).Closest(word);
      ASSERT_EQ(indexed, expected) << '"' << word << "\" by the index, " << count << " candidates";
      if (!expected.empty()) EXPECT_EQ(indexed.data(), expected.data());
    }
  }
}

}  // namespace
