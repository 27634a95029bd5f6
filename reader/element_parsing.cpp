// Element constructors: each takes its fields from the tokens of its trimmed 0.1 line and
// throws a ParseError when the line has too few tokens or a number breaks the number rule.
// Bit names are interned as they are read, and every text is kept in the owner's arena, so an
// element read from a line needs its owner. A name's text is kept right after its node even
// where its symbol holds the same spelling: the 2.0 writer and the compiler then read it with
// the node instead of from a symbol anywhere in memory (on the 1M-line programs, 2 to 7% less
// time for 4 to 6 MB more memory). The name is interned last, when nothing can fail any more:
// within a rung being read the lookup may come a few names later.
#include <algorithm>
#include <string>

#include "elements/plc.h"

#include "elements/arithmetic.h"
#include "elements/compare.h"
#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/move.h"
#include "elements/timers.h"
#include "reader/parse_error.h"
#include "reader/tokens.h"
#include "text/number.h"
#include "text/time_text.h"

LineTokens SplitTokens(std::string_view line, size_t wanted) {
  LineTokens result;
  if (wanted > LineTokens::kMax) wanted = LineTokens::kMax;
  size_t start = 0;
  while (result.count < wanted) {
    const size_t blank = line.find(' ', start);
    const size_t end = blank == std::string_view::npos ? line.size() : blank;
    result.token[result.count++] = line.substr(start, end - start);
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  return result;
}

namespace {

thread_local const SplitLine* innermostSplit = nullptr;

}  // namespace

SplitLine::SplitLine(std::string_view line, const LineTokens& tokens, size_t wanted)
    : line_(line), tokens_(tokens), wanted_(std::min(wanted, LineTokens::kMax)), outer_(innermostSplit) {
  innermostSplit = this;
}

SplitLine::~SplitLine() { innermostSplit = outer_; }

LineTokens TokensOf(std::string_view line, size_t wanted) {
  const SplitLine* split = innermostSplit;
  wanted = std::min(wanted, LineTokens::kMax);
  if (split == nullptr || split->line_.data() != line.data() || split->line_.size() != line.size() ||
      split->wanted_ < wanted) {
    return SplitTokens(line, wanted);
  }
  // Cutting fewer tokens cuts the same first ones: the tokens end at blanks, not at the line.
  LineTokens first = split->tokens_;
  if (first.count > wanted) first.count = wanted;
  for (size_t i = first.count; i < LineTokens::kMax; ++i) first.token[i] = {};
  return first;
}

bool FlagToken(std::string_view token, std::string_view word) {
  return token.find('1') != std::string_view::npos || token.find(word) != std::string_view::npos;
}

int32_t NumberToken(std::string_view token, std::string_view what) {
  const std::optional<int32_t> value = ParseNumber(token);
  if (!value) {
    throw ParseError(std::string(what) + " must be a 32-bit decimal number, found " + Quoted(token),
                     token);
  }
  return *value;
}

DelayValue DelayToken(std::string_view token, std::string_view what) {
  if (const std::optional<int32_t> plain = ParseNumber(token)) return {*plain, false};
  uint64_t micros = 0;
  const TimeRead read =
      LooksLikeIecTime(token) ? ReadIecTime(token, micros) : ReadTime(token, micros);
  switch (read) {
    case TimeRead::kRead:
      return {static_cast<int64_t>(micros), true};
    case TimeRead::kNotWhole:
      throw ParseError(std::string(what) + " " + Quoted(token) +
                           " is not a whole number of microseconds", token);
    case TimeRead::kTooLong:
      throw ParseError(std::string(what) + " " + Quoted(token) +
                           " is too long: at most 2^62 microseconds", token);
    case TimeRead::kNotATime:
      break;
  }
  throw ParseError(std::string(what) +
                       " must be a 32-bit decimal number of microseconds or a time such as "
                       "250ms, 1.5s, 2min, 2h or T#1h30m, found " + Quoted(token),
                   token);
}

namespace {

// The first `needed` tokens; a shorter line fails, at its end, saying that its keyword needs
// `fields`. The reason is only built on failure: this runs for every element line.
LineTokens RequireTokens(std::string_view line, size_t needed, std::string_view fields) {
  LineTokens tokens = TokensOf(line, needed);
  if (tokens.count < needed) {
    throw ParseError(std::string(tokens.token[0]) + " needs " + std::string(fields),
                     line.substr(line.size()));
  }
  return tokens;
}


}  // namespace

ELEM_COMMENT::ELEM_COMMENT(PLC* owner, std::string_view line) : ELEM_LEAF(owner), comment(owner->KeepText(line)) {}

ELEM_OPEN::ELEM_OPEN(PLC* owner, std::string_view) : ELEM_LEAF(owner) {}
ELEM_SHORT::ELEM_SHORT(PLC* owner, std::string_view) : ELEM_LEAF(owner) {}
ELEM_ONE_SHOT_RISING::ELEM_ONE_SHOT_RISING(PLC* owner, std::string_view) : ELEM_LEAF(owner) {}
ELEM_ONE_SHOT_FALLING::ELEM_ONE_SHOT_FALLING(PLC* owner, std::string_view) : ELEM_LEAF(owner) {}

ELEM_CONTACTS::ELEM_CONTACTS(PLC* owner, std::string_view line) : ELEM_LEAF(owner) {
  const LineTokens t = RequireTokens(line, 3, "a name and a flag");
  name = owner->KeepText(t.token[1]);
  negated = FlagToken(t.token[2], "negated");
  owner->Names().InternInto(name, symbol);
}

ELEM_COIL::ELEM_COIL(PLC* owner, std::string_view line) : ELEM_LEAF(owner) {
  const LineTokens t = RequireTokens(line, 5, "a name and three flags");
  name = owner->KeepText(t.token[1]);
  negated = FlagToken(t.token[2], "negated");
  setOnly = FlagToken(t.token[3], "setOnly");
  resetOnly = FlagToken(t.token[4], "resetOnly");
  owner->Names().InternInto(name, symbol);
}

ELEM_TIMER::ELEM_TIMER(PLC* owner, std::string_view line) : ELEM_LEAF(owner) {
  const LineTokens t = RequireTokens(line, 3, "a name and a delay");
  name = owner->KeepText(t.token[1]);
  const DelayValue value = DelayToken(t.token[2], "delay");
  delay = value.micros;
  if (value.withUnit) delayText = owner->KeepText(t.token[2]);
  Count();
}

ELEM_TP::ELEM_TP(PLC* owner, std::string_view line) : ELEM_TIMER(owner, line) {
  owner->Names().InternInto(name, symbol);
}

ELEM_TOF::ELEM_TOF(PLC* owner, std::string_view line) : ELEM_TIMER(owner, line) {
  std::string antiglitchName(1, '$');
  antiglitchName.append(name).append("_antiglitch");
  antiglitch = &owner->Names().Intern(antiglitchName);
}

ELEM_CTC::ELEM_CTC(PLC* owner, std::string_view line) : ELEM_LEAF(owner) {
  const LineTokens t = RequireTokens(line, 3, "a name and a limit");
  name = owner->KeepText(t.token[1]);
  max = NumberToken(t.token[2], "limit");
  owner->Names().InternInto(name, symbol);
  Count();
}

ELEM_PRESET_COUNTER::ELEM_PRESET_COUNTER(PLC* owner, std::string_view line) : ELEM_LEAF(owner) {
  const LineTokens t = RequireTokens(line, 3, "a name and a preset");
  name = owner->KeepText(t.token[1]);
  preset = NumberToken(t.token[2], "preset");
  owner->Names().InternInto(name, symbol);
  Count();
}

ELEM_RES::ELEM_RES(PLC* owner, std::string_view line) : ELEM_LEAF(owner) {
  const LineTokens t = RequireTokens(line, 2, "a name");
  name = owner->KeepText(t.token[1]);
  ++owner->resetsAndDownCounters_;
}

ELEM_MOVE::ELEM_MOVE(PLC* owner, std::string_view line) : ELEM_LEAF(owner) {
  const LineTokens t = RequireTokens(line, 3, "a destination and a source");
  dest = owner->KeepText(t.token[1]);
  src = owner->KeepText(t.token[2]);
}

ELEM_COMPARE::ELEM_COMPARE(PLC* owner, std::string_view line) : ELEM_LEAF(owner) {
  const LineTokens t = RequireTokens(line, 3, "two operands");
  op1 = owner->KeepText(t.token[1]);
  op2 = owner->KeepText(t.token[2]);
}

ELEM_MATH::ELEM_MATH(PLC* owner, std::string_view line) : ELEM_LEAF(owner) {
  const LineTokens t = RequireTokens(line, 4, "a destination and two operands");
  dest = owner->KeepText(t.token[1]);
  op1 = owner->KeepText(t.token[2]);
  op2 = owner->KeepText(t.token[3]);
}
