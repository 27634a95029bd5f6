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

}  // namespace
