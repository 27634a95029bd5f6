// Splitting of an element line at single blanks: two blanks in a row give an empty token,
// and a tab stays inside its token. Only the first tokens a kind reads are cut out.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct LineTokens {
  static constexpr size_t kMax = 5;
  std::array<std::string_view, kMax> token{};
  size_t count = 0;  // tokens found, at most kMax
};

// Splits `line` into its first `wanted` (at most LineTokens::kMax) tokens.
LineTokens SplitTokens(std::string_view line, size_t wanted);

// While one is alive, `line` has been split into `tokens` (its first `wanted`) by whoever
// reads it, and TokensOf takes them from there instead of splitting the line again: the
// reader that checks a line's fields hands them to the element made from it. One per thread;
// they nest.
class SplitLine {
 public:
  SplitLine(std::string_view line, const LineTokens& tokens, size_t wanted);
  ~SplitLine();
  SplitLine(const SplitLine&) = delete;
  SplitLine& operator=(const SplitLine&) = delete;

 private:
  friend LineTokens TokensOf(std::string_view line, size_t wanted);
  std::string_view line_;
  const LineTokens& tokens_;
  size_t wanted_;
  const SplitLine* outer_;
};

// The first `wanted` tokens of `line`, as SplitTokens gives them.
LineTokens TokensOf(std::string_view line, size_t wanted);

// The flag rule: true when the token holds a "1" or the flag's own word.
bool FlagToken(std::string_view token, std::string_view word);

// The token's value by the number rule; a ParseError naming `what` at the token otherwise.
int32_t NumberToken(std::string_view token, std::string_view what);

// A timer's delay: microseconds by the number rule, or a time with a unit ("250ms", "2h",
// "T#1h30m"). A ParseError naming `what` at the token otherwise.
struct DelayValue {
  int64_t micros = 0;
  bool withUnit = false;  // written as a time rather than a plain number
};
DelayValue DelayToken(std::string_view token, std::string_view what);
