// Element constructors taking their fields from a trimmed 0.1 line: token positions, the flag
// rule, the number rule, and the lines that are malformed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "elements/plc.h"
#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/move.h"
#include "elements/timers.h"
#include "io/line_writer.h"
#include "reader/parse_error.h"
#include "reader/tokens.h"

namespace {

class ElementParsing : public testing::Test {
 protected:
  // Only "PLC created": no constructor writes to the console.
  void TearDown() override {
    console.Flush();
    EXPECT_EQ(consoleSink.text, "PLC created\r\n");
  }

  StringSink consoleSink;
  StringSink errorSink;
  LineWriter console{consoleSink};
  LineWriter errors{errorSink, LineWriter::LineEnd::kLf};
  PLC plc{console};
};

struct ContactCase {
  std::string_view line;
  std::string name;
  bool negated;
};

TEST_F(ElementParsing, ContactTakesNameAndNegationFlag) {
  const ContactCase cases[] = {
      {"CONTACTS Xbutton 0", "Xbutton", false},
      {"CONTACTS Xstop 1", "Xstop", true},
      {"CONTACTS X 10", "X", true},
      {"CONTACTS X 01", "X", true},
      {"CONTACTS X True", "X", false},
      {"CONTACTS X normal", "X", false},
      {"CONTACTS X negated", "X", true},
      {"CONTACTS X notnegatedatall", "X", true},
      {"CONTACTS X Negated", "X", false},   // the word is case-sensitive
      {"CONTACTS X setOnly", "X", false},   // another flag's word
      {"CONTACTS X 0 1", "X", false},       // extra tokens are ignored
      {"CONTACTS X 0 negated junk", "X", false},
      {"CONTACTS X 0\t1", "X", true},       // a tab does not split: the flag token is "0\t1"
      {"CONTACTS X\tY 0", "X\tY", false},
      {"CONTACTS  Xa 0", "", false},        // two blanks: empty name, flag taken from "Xa"
      {"CONTACTS  X1 0", "", true},         // ... which holds a "1"
      {"CONTACTS  negated", "", true},
      {"CONTACTS 5 0", "5", false},         // a number is a name like any other
  };
  for (const ContactCase& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    const ELEM_CONTACTS contact(&plc, c.line);
    EXPECT_EQ(contact.Name(), c.name);
    EXPECT_EQ(contact.Negated(), c.negated);
    EXPECT_EQ(contact.FOwner, &plc);
  }
}

struct CoilCase {
  std::string_view line;
  std::string name;
  bool negated;
  bool setOnly;
  bool resetOnly;
};

TEST_F(ElementParsing, CoilTakesNameAndThreeFlagsEachWithItsOwnWord) {
  const CoilCase cases[] = {
      {"COIL Ylamp 0 0 0", "Ylamp", false, false, false},
      {"COIL Ylamp 0 1 0", "Ylamp", false, true, false},
      {"COIL Y 1 0 0", "Y", true, false, false},
      {"COIL Y 0 0 1", "Y", false, false, true},
      {"COIL Y 1 1 1", "Y", true, true, true},
      {"COIL Y 10 21 100", "Y", true, true, true},
      {"COIL Y negated setOnly resetOnly", "Y", true, true, true},
      // Each word counts only at its own position.
      {"COIL Y setOnly negated resetOnly", "Y", false, false, true},
      // "resetOnly" holds "setOnly", so it also sets the set-only flag.
      {"COIL Y setOnly resetOnly negated", "Y", false, true, false},
      {"COIL Y resetOnly negated setOnly", "Y", false, false, false},
      {"COIL Y True True True", "Y", false, false, false},
      {"COIL Y 0 0 0 1 1", "Y", false, false, false},
      {"COIL  1 0 0", "", true, false, false},  // empty name, flags shifted by one token
  };
  for (const CoilCase& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    const ELEM_COIL coil(&plc, c.line);
    EXPECT_EQ(coil.Name(), c.name);
    EXPECT_EQ(coil.Negated(), c.negated);
    EXPECT_EQ(coil.SetOnly(), c.setOnly);
    EXPECT_EQ(coil.ResetOnly(), c.resetOnly);
  }
}

struct NamedNumberCase {
  std::string_view line;
  std::string name;
  int32_t number;
};

// Timers (all three kinds and their base) and the counter share one layout: name, number.
const NamedNumberCase kNamedNumberCases[] = {
    {"X Tdelay 500000", "Tdelay", 500000},
    {"X T 0", "T", 0},
    {"X T -15000", "T", -15000},
    {"X T +5", "T", 5},
    {"X T 2147483647", "T", INT32_MAX},
    {"X T -2147483648", "T", INT32_MIN},
    {"X T 500 ms later", "T", 500},  // extra tokens ignored
    {"X  7", "", 7},                 // empty name
    {"X T\tU 9", "T\tU", 9},
};

template <typename Element>
void ExpectNameAndNumber(PLC& plc, std::string_view keyword,
                         const std::function<int32_t(const Element&)>& number,
                         const std::function<std::string_view(const Element&)>& name) {
  for (const NamedNumberCase& c : kNamedNumberCases) {
    const std::string line = std::string(keyword) + std::string(c.line.substr(1));
    SCOPED_TRACE(line);
    const Element element(&plc, line);
    EXPECT_EQ(name(element), c.name);
    EXPECT_EQ(number(element), c.number);
  }
}

TEST_F(ElementParsing, TimersAndCounterTakeNameAndNumber) {
  const auto delay = [](const ELEM_TIMER& t) { return t.delay; };
  const auto timerName = [](const ELEM_TIMER& t) { return t.name; };
  ExpectNameAndNumber<ELEM_TON>(plc, "TON", delay, timerName);
  ExpectNameAndNumber<ELEM_TOF>(plc, "TOF", delay, timerName);
  ExpectNameAndNumber<ELEM_RTO>(plc, "RTO", delay, timerName);
  ExpectNameAndNumber<ELEM_TIMER>(plc, "TIMER", delay, timerName);
  ExpectNameAndNumber<ELEM_CTC>(
      plc, "CTC", [](const ELEM_CTC& c) { return c.Max(); },
      [](const ELEM_CTC& c) { return c.Name(); });
}

TEST_F(ElementParsing, MoveNamesDestinationFirstAndCompareItsTwoOperands) {
  const ELEM_MOVE move(&plc, "MOVE Vout Vin");
  EXPECT_EQ(move.Dest(), "Vout");
  EXPECT_EQ(move.Src(), "Vin");

  const ELEM_MOVE numeric(&plc, "MOVE 5 123 extra");
  EXPECT_EQ(numeric.Dest(), "5");
  EXPECT_EQ(numeric.Src(), "123");

  const ELEM_MOVE empty(&plc, "MOVE  Vin");
  EXPECT_EQ(empty.Dest(), "");
  EXPECT_EQ(empty.Src(), "Vin");

  const ELEM_EQU equ(&plc, "EQU Ccount 5");
  EXPECT_EQ(equ.Op1(), "Ccount");
  EXPECT_EQ(equ.Op2(), "5");

  const ELEM_EQU tabbed(&plc, "EQU a\tb -7 x");
  EXPECT_EQ(tabbed.Op1(), "a\tb");
  EXPECT_EQ(tabbed.Op2(), "-7");
}

TEST_F(ElementParsing, CommentKeepsTheWholeLineUnsplit) {
  const std::string_view lines[] = {
      "COMMENT blink the lamp",
      "COMMENT   spaced    out\tand tabbed  ",
      "COMMENT 1 2 3 negated",
  };
  for (const std::string_view line : lines) {
    const ELEM_COMMENT comment(&plc, line);
    EXPECT_EQ(comment.Text(), line);
  }
}

TEST_F(ElementParsing, ElementsWithoutFieldsIgnoreTheirLine) {
  // The rung reader only hands them their bare keyword, but any text is accepted.
  EXPECT_NO_THROW(ELEM_OPEN(&plc, "OPEN"));
  EXPECT_NO_THROW(ELEM_SHORT(&plc, "SHORT"));
  EXPECT_NO_THROW(ELEM_ONE_SHOT_RISING(&plc, "OSR"));
  EXPECT_NO_THROW(ELEM_ONE_SHOT_FALLING(&plc, "OSF"));
  EXPECT_NO_THROW(ELEM_OPEN(&plc, ""));
  EXPECT_NO_THROW(ELEM_OPEN(&plc, "OPEN 1 2 3 x"));
}

TEST_F(ElementParsing, TooFewTokensOrABadNumberIsAParseError) {
  struct MalformedCase {
    std::string_view line;
    std::function<void(PLC*, std::string_view)> make;
  };
  const auto contacts = [](PLC* o, std::string_view l) { ELEM_CONTACTS e(o, l); };
  const auto coil = [](PLC* o, std::string_view l) { ELEM_COIL e(o, l); };
  const auto ton = [](PLC* o, std::string_view l) { ELEM_TON e(o, l); };
  const auto tof = [](PLC* o, std::string_view l) { ELEM_TOF e(o, l); };
  const auto rto = [](PLC* o, std::string_view l) { ELEM_RTO e(o, l); };
  const auto ctc = [](PLC* o, std::string_view l) { ELEM_CTC e(o, l); };
  const auto move = [](PLC* o, std::string_view l) { ELEM_MOVE e(o, l); };
  const auto equ = [](PLC* o, std::string_view l) { ELEM_EQU e(o, l); };
  const MalformedCase cases[] = {
      {"CONTACTS Xbutton", contacts},
      {"CONTACTS", contacts},
      {"COIL Y 0 0", coil},
      {"COIL Y", coil},
      {"TON Tdelay", ton},
      {"TON Tdelay 500sec", ton},
      {"TON Tdelay 2147483648", ton},
      {"TON Tdelay 1e3", ton},
      {"TON Tdelay  500", ton},  // the empty token stands where the delay belongs
      {"TON Tdelay 5.0", ton},
      {"TON Tdelay -+5", ton},
      {"TOF Toff x", tof},
      {"TOF Toff", tof},
      {"RTO Tkeep", rto},
      {"RTO Tkeep \xD9\xA3", rto},  // Arabic-Indic digit
      {"CTC Ccount", ctc},
      {"CTC Ccount -2147483649", ctc},
      {"CTC Ccount 9x", ctc},
      {"MOVE Vout", move},
      {"MOVE", move},
      {"EQU Va", equ},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    EXPECT_THROW(c.make(&plc, c.line), ParseError);
  }
}

TEST(LineTokens, SplitsAtSingleBlanksOnly) {
  const LineTokens t = SplitTokens("A  b\tc d e f g", LineTokens::kMax);
  ASSERT_EQ(t.count, 5u);
  EXPECT_EQ(t.token[0], "A");
  EXPECT_EQ(t.token[1], "");
  EXPECT_EQ(t.token[2], "b\tc");
  EXPECT_EQ(t.token[3], "d");
  EXPECT_EQ(t.token[4], "e");

  const LineTokens few = SplitTokens("A b", 5);
  EXPECT_EQ(few.count, 2u);
  const LineTokens trailing = SplitTokens("A b ", 5);
  ASSERT_EQ(trailing.count, 3u);
  EXPECT_EQ(trailing.token[2], "");
}

// A line split once by its reader gives its element the same tokens as splitting it again,
// for every count of tokens asked, fewer or more than were split; a line that is not the one
// split (same text elsewhere, or a part of it) is split afresh, and a scope's end restores
// the one around it.
TEST(LineTokens, HeldSplitGivesWhatSplittingGives) {
  const std::vector<std::string> lines = {"A", "A b", "A b ", "A  b\tc d e f g", "COIL Yc 0 0 0", "", " x"};
  for (const std::string& line : lines) {
    for (size_t split = 0; split <= LineTokens::kMax + 1; ++split) {
      const LineTokens held = SplitTokens(line, split);
      const SplitLine scope(line, held, split);
      for (size_t wanted = 0; wanted <= LineTokens::kMax + 1; ++wanted) {
        SCOPED_TRACE("\"" + line + "\" split " + std::to_string(split) + " wanted " + std::to_string(wanted));
        const LineTokens fresh = SplitTokens(line, wanted);
        const LineTokens given = TokensOf(line, wanted);
        EXPECT_EQ(given.count, fresh.count);
        EXPECT_EQ(given.token, fresh.token);
      }
    }
  }
  const std::string first = "CONTACTS Xa 0";
  const std::string copy = first;
  const std::string other = "CONTACTS Xb 1 extra";
  const LineTokens held = SplitTokens(first, 3);
  const SplitLine outer(first, held, 3);
  EXPECT_EQ(TokensOf(copy, 3).token[1].data(), copy.data() + 9);
  EXPECT_EQ(TokensOf(std::string_view(first).substr(0, 10), 3).count, 2u);
  {
    const LineTokens inner = SplitTokens(other, 4);
    const SplitLine scope(other, inner, 4);
    EXPECT_EQ(TokensOf(other, 4).token[3], "extra");
    EXPECT_EQ(TokensOf(first, 3).token[1].data(), first.data() + 9);
  }
  EXPECT_EQ(TokensOf(first, 3).token[2], "0");
}

}  // namespace
