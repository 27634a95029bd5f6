// The properties file's reader: a tokenizer per line and a recursive descent over
// `->`, `or`, `and`, `not` and comparisons, resolving names against the listing as it goes.
#include "prove/properties.h"

#include <cctype>
#include <charconv>

#include "machine/stimulus.h"
#include "text/quoted.h"
#include "text/spelling.h"

namespace {

// One word or operator of a line, kept as a view into that line and used to place a diagnostic at
// its column.
struct Token {
  std::string_view text;
  int64_t column = 0;  // 1-based
};

// A line's fault: where and why. Caught per line, so every bad line is reported.
struct LineFault {
  int64_t column;
  std::string reason;
};

// Bytes that continue a name or a number. '$', '.', ':' and every byte at or above 0x80 are
// included, so such names stay one token; '-' is not included.
bool IsWordByte(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '.' ||
         c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

// Two-byte operators (`->`, `<=`, `>=`, `!=`, `==`) are matched first. A '-' not followed by '>'
// starts a word, so `-5` is one token, and any other byte is a one-byte token. For example,
// "x>=-3" gives "x", ">=" and "-3", while "a-b" gives "a" and "-b".
std::vector<Token> Tokenize(std::string_view line) {
  std::vector<Token> tokens;
  size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++at;
      continue;
    }
    size_t end = at + 1;
    const auto next = [&](char expected) { return at + 1 < line.size() && line[at + 1] == expected; };
    if (c == '-' && next('>')) {
      end = at + 2;
    } else if ((c == '<' || c == '>' || c == '!' || c == '=') && next('=')) {
      end = at + 2;
    } else if (c == '-' || IsWordByte(c)) {
      while (end < line.size() && IsWordByte(line[end])) ++end;
    }
    tokens.push_back({line.substr(at, end - at), static_cast<int64_t>(at) + 1});
    at = end;
  }
  return tokens;
}

// The whole token must parse as an int32_t: trailing bytes fail the end check, and "2147483648"
// fails as out of range.
std::optional<int32_t> NumberOf(std::string_view text) {
  int32_t value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

// Decides whether a token was meant as a number, so "12ab" is reported as a bad number rather than
// an unknown name. A lone "-" is not numeric.
bool LooksNumeric(std::string_view text) {
  return !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) != 0 ||
                           (text[0] == '-' && text.size() > 1));
}

// A recursive descent over one line's tokens. `at_` is the cursor and `depth_` counts the nesting
// still open; the first fault throws a LineFault.
class LineParser {
 public:
  // `endColumn` is the column just past the line, used for faults found after the last token.
  LineParser(std::vector<Token> tokens, int64_t endColumn, const Listing& listing,
             const ScanClock& clock)
      : tokens_(std::move(tokens)), endColumn_(endColumn), listing_(listing), clock_(clock) {}

  // The first word picks the kind, and `never E` is stored as kAlways with condition `not E`. For
  // "always req -> within 3 scans ack", Implication stops before `-> within`; Parse takes both
  // tokens, Scans gives 3, and `ack` becomes the response.
  Property Parse() {
    Property property;
    const Token first = Take();
    if (first.text == "never") {
      property.condition = Not(Implication());
    } else if (first.text == "always") {
      property.condition = Implication();
      if (Peek() == "->" && PeekAt(1) == "within") {
        Take();
        Take();
        property.kind = Property::Kind::kWithin;
        property.scans = Scans();
        property.response = Implication();
      }
    } else if (first.text == "assume") {
      property.kind = Property::Kind::kAssume;
      property.condition = Implication();
    } else {
      throw LineFault{first.column, "expected never, always or assume, found " + Quoted(first.text) +
                                        DidYouMean(first.text, {"never", "always", "assume"})};
    }
    // Leftover tokens fail at the first of them; for example, "always a b" fails at the column of
    // `b`.
    if (at_ < tokens_.size()) Unexpected("the end of the line");
    return property;
  }

 private:
  std::string_view Peek() const { return PeekAt(0); }
  // Past the end this returns an empty view, so operator tests simply fail instead of indexing out
  // of range.
  std::string_view PeekAt(size_t ahead) const {
    return at_ + ahead < tokens_.size() ? tokens_[at_ + ahead].text : std::string_view();
  }
  int64_t Column() const { return at_ < tokens_.size() ? tokens_[at_].column : endColumn_; }
  Token Take() {
    if (at_ >= tokens_.size()) throw LineFault{endColumn_, "the line ends too early"};
    return tokens_[at_++];
  }
  [[noreturn]] void Unexpected(std::string_view wanted) const {
    if (at_ >= tokens_.size()) throw LineFault{endColumn_, "expected " + std::string(wanted)};
    throw LineFault{Column(), "expected " + std::string(wanted) + ", found " + Quoted(Peek())};
  }

  static Expr Not(Expr operand) {
    Expr result;
    result.kind = Expr::Kind::kNot;
    result.operands.push_back(std::move(operand));
    return result;
  }
  static Expr Pair(Expr::Kind kind, Expr left, Expr right) {
    Expr result;
    result.kind = kind;
    result.operands.push_back(std::move(left));
    result.operands.push_back(std::move(right));
    return result;
  }

  // `->` binds loosest and to the right; `-> within` belongs to the `always` line.
  Expr Implication() {
    // Recursing on the right makes `a -> b -> c` parse as `a -> (b -> c)`. Each `->` therefore
    // adds a stack frame and is counted by Deeper.
    Expr left = Disjunction();
    if (Peek() == "->" && PeekAt(1) != "within") {
      Deeper(Take().column);
      Expr right = Implication();
      --depth_;
      return Pair(Expr::Kind::kImplies, std::move(left), std::move(right));
    }
    return left;
  }
  // Loops rather than recursing, so `a or b or c` becomes `(a or b) or c` with no depth count. The
  // tree's depth is bounded by kMaxTokens instead.
  Expr Disjunction() {
    Expr left = Conjunction();
    while (Peek() == "or") {
      Take();
      left = Pair(Expr::Kind::kOr, std::move(left), Conjunction());
    }
    return left;
  }
  Expr Conjunction() {
    Expr left = Negation();
    while (Peek() == "and") {
      Take();
      left = Pair(Expr::Kind::kAnd, std::move(left), Negation());
    }
    return left;
  }
  // `not not a` recurses once per `not`, so each one is counted.
  Expr Negation() {
    if (Peek() == "not") {
      Deeper(Take().column);
      Expr operand = Negation();
      --depth_;
      return Not(std::move(operand));
    }
    return Primary();
  }
  // Nesting is bounded so that no line can exhaust the stack.
  void Deeper(int64_t column) {
    if (++depth_ > kMaxDepth) {
      throw LineFault{column, "nesting deeper than " + std::to_string(kMaxDepth) + " levels"};
    }
  }
  // A parenthesised expression, or an operand with at most one comparison. A bare operand must be
  // a bit: a number or a variable alone is rejected with a hint.
  Expr Primary() {
    if (Peek() == "(") {
      Deeper(Take().column);
      Expr inner = Implication();
      --depth_;
      if (Peek() != ")") Unexpected("\")\"");
      Take();
      return inner;
    }
    const int64_t column = Column();
    Expr left = Operand();
    // Only one comparison is taken, so in `a < b < c` the second `<` is left over and fails
    // Parse's end-of-line check.
    if (const std::optional<Expr::Kind> comparison = ComparisonOf(Peek())) {
      Take();
      return Pair(*comparison, std::move(left), Operand());
    }
    if (left.kind == Expr::Kind::kNumber) {
      throw LineFault{column, "a number is not a condition; compare it with a name"};
    }
    if (left.name.kind == Watched::Kind::kVariable) {
      throw LineFault{column, Quoted(left.name.name) + " is a variable, not a bit; compare it (" +
                                  left.name.name + " != 0)"};
    }
    return left;
  }
  // `=` and `==` both mean equality.
  static std::optional<Expr::Kind> ComparisonOf(std::string_view text) {
    if (text == "==" || text == "=") return Expr::Kind::kEqual;
    if (text == "!=") return Expr::Kind::kNotEqual;
    if (text == "<") return Expr::Kind::kLess;
    if (text == "<=") return Expr::Kind::kLessOrEqual;
    if (text == ">") return Expr::Kind::kGreater;
    if (text == ">=") return Expr::Kind::kGreaterOrEqual;
    return std::nullopt;
  }
  // Reads a number or a name. Keywords and tokens that start with a non-word byte, such as ")",
  // are refused here, so "a and and b" reports the second `and`.
  Expr Operand() {
    if (at_ >= tokens_.size()) Unexpected("a name or a number");
    const Token token = tokens_[at_];
    Expr result;
    if (LooksNumeric(token.text)) {
      const std::optional<int32_t> number = NumberOf(token.text);
      if (!number) {
        throw LineFault{token.column, Quoted(token.text) + " is not a signed 32-bit number"};
      }
      ++at_;
      result.kind = Expr::Kind::kNumber;
      result.number = *number;
      return result;
    }
    if (!IsWordByte(token.text.front()) || IsKeyword(token.text)) Unexpected("a name or a number");
    ++at_;
    std::optional<Watched> found;
    // A name starting with '$' is never looked up, so it is always reported as unknown.
    if (!token.text.starts_with('$')) found = listing_.Find(token.text);
    if (!found) {
      const std::vector<std::string_view> names = listing_.UserNames();
      throw LineFault{token.column, "unknown name " + Quoted(token.text) +
                                        ": neither a bit nor a variable of the program" +
                                        DidYouMean(token.text, names)};
    }
    result.kind = Expr::Kind::kName;
    result.name = std::move(*found);
    return result;
  }
  static bool IsKeyword(std::string_view text) {
    return text == "not" || text == "and" || text == "or" || text == "within";
  }

  // `N`, `N scans` or a time with a unit (`200ms`): the scans a response may take.
  uint64_t Scans() {
    // A plain unsigned count may be followed by `scan` or `scans`; any other token is tried as a
    // time. A time divides with truncation, so with a 10000 µs cycle, 200ms gives 20 scans and
    // 205ms gives 20 as well.
    const Token token = Take();
    uint64_t scans = 0;
    const auto [end, error] =
        std::from_chars(token.text.data(), token.text.data() + token.text.size(), scans);
    if (error == std::errc() && end == token.text.data() + token.text.size()) {
      if (Peek() == "scans" || Peek() == "scan") Take();
      return scans;
    }
    std::string reason;
    const std::optional<uint64_t> micros = ScanClock::Microseconds(token.text, reason);
    if (!micros) {
      throw LineFault{token.column, "expected a number of scans or a time (200ms) after within, found " +
                                        Quoted(token.text)};
    }
    // The scans that start no later than the time: a response at 200ms counts for "within 200ms".
    return *micros / static_cast<uint64_t>(clock_.CycleMicros());
  }

  // The number of counted levels (`->`, `not`, parentheses) that may be open at once.
  static constexpr int kMaxDepth = 200;
  std::vector<Token> tokens_;
  size_t at_ = 0;
  int depth_ = 0;
  int64_t endColumn_;
  const Listing& listing_;
  const ScanClock& clock_;
};

// Caps the words of one line, which also bounds the depth of the `and`/`or` chains that Deeper
// does not count.
constexpr size_t kMaxTokens = 10000;

}  // namespace

// Lines are split on '\n' and '#' starts a comment. Line numbers count every line, blank and
// comment-only ones included. Faults are collected per line and thrown together, so no property is
// returned when any line is bad.
std::vector<Property> ParseProperties(std::string_view text, const Listing& listing,
                                      const ScanClock& clock) {
  std::vector<Property> properties;
  std::vector<Diagnostic> found;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int64_t lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without '\n' is still read, and a final '\n' adds no empty line because the loop
    // ends on empty text.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    const std::string_view whole = line;
    // '#' is not a word byte, so it cuts the line anywhere, even in the middle of a name.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<Token> tokens = Tokenize(line);
    if (tokens.empty()) continue;
    try {
      // Expressions are trees as deep as their operators; a bound on the words of a line
      // keeps every walk over them within the stack.
      if (tokens.size() > kMaxTokens) {
        throw LineFault{tokens[kMaxTokens].column,
                        "more than " + std::to_string(kMaxTokens) + " words in one line"};
      }
      if (line.find('\0') != std::string_view::npos) {
        throw LineFault{static_cast<int64_t>(line.find('\0')) + 1, "a NUL byte in the line"};
      }
      // The end column is measured on the line without its comment, so "ends too early" points
      // just past the last code byte.
      LineParser parser(std::move(tokens), static_cast<int64_t>(line.size()) + 1, listing, clock);
      Property property = parser.Parse();
      property.line = lineNumber;
      // The tokens are non-empty, so there is a non-blank byte and neither search returns npos.
      size_t last = line.find_last_not_of(" \t\r");
      size_t first = line.find_first_not_of(" \t");
      property.text = std::string(line.substr(first, last + 1 - first));
      properties.push_back(std::move(property));
    } catch (const LineFault& fault) {
      Diagnostic diagnostic;
      diagnostic.line = lineNumber;
      diagnostic.column = fault.column;
      diagnostic.reason = fault.reason;
      // The whole line, comment included, is shown; a CRLF's '\r' is dropped and NULs become
      // spaces so the printed line is not cut short.
      std::string shown(whole);
      if (!shown.empty() && shown.back() == '\r') shown.pop_back();
      for (char& c : shown) {
        if (c == '\0') c = ' ';
      }
      diagnostic.sourceLine = std::move(shown);
      found.push_back(std::move(diagnostic));
    }
  }
  if (!found.empty()) throw PropertiesError(std::move(found));
  return properties;
}

// Every operator yields 0 or 1; only names and numbers give other values. `and`, `or` and `->` use
// && and ||, so their right operand is not evaluated, and `value` not called, once the left
// decides. For example, `0 -> x` gives 1 without reading x.
int32_t Evaluate(const Expr& expr, const std::function<int32_t(const Watched&)>& value) {
  const auto at = [&](size_t index) { return Evaluate(expr.operands[index], value); };
  switch (expr.kind) {
    case Expr::Kind::kName: return value(expr.name);
    case Expr::Kind::kNumber: return expr.number;
    case Expr::Kind::kNot: return at(0) == 0 ? 1 : 0;
    case Expr::Kind::kAnd: return (at(0) != 0 && at(1) != 0) ? 1 : 0;
    case Expr::Kind::kOr: return (at(0) != 0 || at(1) != 0) ? 1 : 0;
    case Expr::Kind::kImplies: return (at(0) == 0 || at(1) != 0) ? 1 : 0;
    case Expr::Kind::kEqual: return at(0) == at(1) ? 1 : 0;
    case Expr::Kind::kNotEqual: return at(0) != at(1) ? 1 : 0;
    case Expr::Kind::kLess: return at(0) < at(1) ? 1 : 0;
    case Expr::Kind::kLessOrEqual: return at(0) <= at(1) ? 1 : 0;
    case Expr::Kind::kGreater: return at(0) > at(1) ? 1 : 0;
    case Expr::Kind::kGreaterOrEqual: return at(0) >= at(1) ? 1 : 0;
  }
  // Reached only for a kind outside the enumeration.
  return 0;
}

namespace {
// Duplicates are matched by kind and slot, not spelling, so two spellings of one bit count once. A
// pre-order walk keeps first-appearance order.
void CollectNames(const Expr& expr, std::vector<Watched>& names) {
  if (expr.kind == Expr::Kind::kName) {
    for (const Watched& known : names) {
      if (known.kind == expr.name.kind && known.slot == expr.name.slot) return;
    }
    names.push_back(expr.name);
  }
  for (const Expr& operand : expr.operands) CollectNames(operand, names);
}
}  // namespace

std::vector<Watched> NamesOf(const Expr& expr) {
  std::vector<Watched> names;
  CollectNames(expr, names);
  return names;
}
