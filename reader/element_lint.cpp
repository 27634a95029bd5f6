#include "reader/element_lint.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "elements/elem.h"
#include "elements/kinds.h"
#include "io/diagnostic_rules.h"
#include "reader/line_reader.h"
#include "reader/parse_error.h"
#include "reader/tokens.h"

namespace {

// The word that makes a flag true at each flag field of a line, and the word the 2.0 writer
// writes for false there: both read as they say.
struct FlagWordsAt {
  std::string_view own;
  std::string_view off;
};

// `index` counts the line's fields from 0, the name.
FlagWordsAt FlagWordsOf(const Ld2Field& field, size_t index) {
  if (field.type == Ld2Field::Type::kContactFlag) return {"negated", kContactFlagWords.off};
  constexpr std::string_view kCoilWords[] = {"negated", "setOnly", "resetOnly"};
  return {kCoilWords[(index - 1) % std::size(kCoilWords)], kCoilFlagWords.off};
}

bool IsFlag(const Ld2Field& field) {
  return field.type == Ld2Field::Type::kContactFlag || field.type == Ld2Field::Type::kCoilFlag;
}

// A tab or an empty field among the fields the kind reads: one error, at the field.
bool ReportFieldError(const KindRow& row, LineReader& sr, const LineTokens& tokens) {
  if (tokens.count < 2) return false;
  // The fields lie side by side in the line: one search tells whether any holds a tab.
  const std::string_view last = tokens.token[tokens.count - 1];
  const char* const first = tokens.token[1].data();
  const std::string_view fields(first, static_cast<size_t>(last.data() + last.size() - first));
  const bool tabbed = fields.find('\t') != std::string_view::npos;
  for (size_t i = 1; i < tokens.count; ++i) {
    const std::string_view token = tokens.token[i];
    const size_t tab = tabbed ? token.find('\t') : std::string_view::npos;
    if (tab != std::string_view::npos) {
      sr.Report(Diagnostic::Severity::kError, rule::kSyntax, token.substr(tab),
                "a tab separates the fields of " + std::string(row.keyword) +
                    "; fields are separated by single blanks");
      return true;
    }
    if (token.empty()) {
      const std::string_view what = row.ld2Fields[i - 1].what;
      sr.Report(Diagnostic::Severity::kError, rule::kSyntax, token,
                std::string(row.keyword) + " has an empty " + std::string(what) +
                    " (two blanks in a row)");
      return true;
    }
  }
  return false;
}

// A flag field holds 0, 1 or one of its two words. The console run reads anything else by
// its first letter, so "NC" is a normally open contact: here it is an error, since a stop
// button read the wrong way round stops nothing.
void ReportFlagErrors(const KindRow& row, LineReader& sr, const LineTokens& tokens) {
  for (size_t i = 1; i < tokens.count; ++i) {
    const Ld2Field& field = row.ld2Fields[i - 1];
    if (!IsFlag(field)) continue;
    const std::string_view token = tokens.token[i];
    const FlagWordsAt words = FlagWordsOf(field, i - 1);
    if (token == "0" || token == "1" || token == words.own || token == words.off) continue;
    sr.Report(Diagnostic::Severity::kError, rule::kSyntax, token,
              std::string(row.keyword) + " " + std::string(field.what) + " " + Quoted(token) +
                  " is not a flag: write 0, 1, " + Quoted(words.own) + " or " + Quoted(words.off));
  }
}

// A 0.1 file gives a delay in microseconds only: the number rule, as it always had, with
// its reason. Times with units exist only in the 2.0 format.
void RequirePlainDelays(const KindRow& row, std::string_view line) {
  const bool hasDelay = std::any_of(row.ld2Fields.begin(), row.ld2Fields.end(), [](const Ld2Field& field) {
    return field.type == Ld2Field::Type::kDelay;
  });
  if (!hasDelay) return;
  const LineTokens tokens = TokensOf(line, row.ld2Fields.size() + 1);
  for (size_t i = 1; i < tokens.count; ++i) {
    if (row.ld2Fields[i - 1].type == Ld2Field::Type::kDelay) {
      NumberToken(tokens.token[i], row.ld2Fields[i - 1].what);
    }
  }
}

bool TakesFields(const KindRow& row) {
  return !row.ld2Fields.empty() && row.ld2Fields[0].type != Ld2Field::Type::kRest;
}

}  // namespace

std::span<const std::string_view> RungKeywords() {
  static const std::vector<std::string_view> keywords = [] {
    std::vector<std::string_view> all;
    for (const KindRow& row : AllKinds()) {
      if (row.line != KindRow::Line::kNone) all.push_back(row.keyword);
    }
    all.push_back("END");
    return all;
  }();
  return keywords;
}

std::span<const std::string_view> Ld2RungKeywords() {
  static const std::vector<std::string_view> keywords = [] {
    std::vector<std::string_view> all;
    for (const KindRow& row : AllKinds()) {
      if (row.make != nullptr) all.push_back(row.keyword);
    }
    all.push_back("END");
    return all;
  }();
  return keywords;
}

std::unique_ptr<ELEM> ReadElement(const KindRow& row, PLC* owner, LineReader& sr,
                                  std::string_view line) {
  if (!sr.rules.recoverAfterMalformedLine) {
    RequirePlainDelays(row, line);
    return row.make(owner, line);
  }
  const size_t fields = TakesFields(row) ? row.ld2Fields.size() + 1 : 0;
  const LineTokens tokens = fields != 0 ? SplitTokens(line, fields) : LineTokens{};
  if (ReportFieldError(row, sr, tokens)) return nullptr;
  std::unique_ptr<ELEM> element;
  const SplitLine split(line, tokens, fields);
  try {
    RequirePlainDelays(row, line);
    element = row.make(owner, line);
  } catch (const ParseError& malformed) {
    sr.Report(Diagnostic::Severity::kError, rule::kSyntax, malformed.At(), malformed.what());
    return nullptr;
  }
  ReportFlagErrors(row, sr, tokens);
  return element;
}

bool ReportMisshapenElement(LineReader& sr, PLC* owner, std::string_view line) {
  const size_t blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  for (const KindRow& row : AllKinds()) {
    if (row.keyword != word) continue;
    if (row.line == KindRow::Line::kWithFields) {
      ReadElement(row, owner, sr, line);  // too few fields: the kind says which it needs
      return true;
    }
    if (row.line == KindRow::Line::kNone && row.make != nullptr) {
      sr.Report(Diagnostic::Severity::kError, rule::kSyntax, line,
                std::string(word) + " cannot be read from a 0.1 file; it exists only in the 2.0 format");
      return true;
    }
    if (row.line != KindRow::Line::kNone && blank != std::string_view::npos) {
      const std::string_view extra = line.substr(blank + 1);
      sr.Report(Diagnostic::Severity::kError, rule::kSyntax, extra,
                "unexpected text after " + std::string(word) + ": " + Quoted(extra));
      return true;
    }
  }
  return false;
}
