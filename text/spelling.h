// "Did you mean": the known word closest to a word that is not known, for hints in messages.
#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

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
