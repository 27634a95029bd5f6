// "Did you mean": the known word closest to a word that is not known, for hints in messages.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Edit distance counting insertions, deletions, substitutions and swaps of two neighbours,
// with ASCII letters compared without case; gives up (returns limit + 1) past `limit`.
int SpellingDistance(std::string_view a, std::string_view b, int limit);

// The candidate `word` most likely stands for: one that differs only in letter case, else the
// nearest within `maxEdits` edits (the first of equals); empty when none is that close, or
// when `word` is itself a candidate.
std::string_view ClosestSpelling(std::string_view word, std::span<const std::string_view> candidates,
                                 int maxEdits = 2);
std::string_view ClosestSpelling(std::string_view word,
                                 std::initializer_list<std::string_view> candidates);

// " (did you mean \"CANDIDATE\"?)" for the closest candidate, or nothing.
std::string DidYouMean(std::string_view word, std::span<const std::string_view> candidates,
                       int maxEdits = 2);
std::string DidYouMean(std::string_view word, std::initializer_list<std::string_view> candidates);

// Many names indexed once for one-edit hints among them: a hint then reads only the names
// its word's length and its first or last two letters allow, where ClosestSpelling reads them
// all.
class OneEditSpellings {
 public:
  // `candidates` must outlive this.
  explicit OneEditSpellings(std::span<const std::string_view> candidates);
  // What ClosestSpelling(word, candidates, 1) gives: the same candidate.
  std::string_view Closest(std::string_view word) const;
  // What DidYouMean(word, candidates, 1) gives.
  std::string DidYouMean(std::string_view word) const;

 private:
  std::span<const std::string_view> candidates_;
  // By length, end and that end's two letters (see KeyOf): the candidates' indexes, ascending.
  std::unordered_map<uint64_t, std::vector<uint32_t>> byEnd_;
};
