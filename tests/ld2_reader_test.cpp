// The 2.0 reader: hand-typed files, the fields it reads, layout that means nothing, and the
// errors and warnings it reports with their places.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "elements/contacts.h"
#include "elements/move.h"
#include "elements/timers.h"
#include "tests/ld2_round_trip.h"
#include "tests/test_support.h"

namespace {

// A file as a person types it: LF ends, tabs, blank lines, a target without a target list.
TEST(Ld2Reader, HandTypedFileCompilesAsItsZeroOneTwin) {
  // The typed file and its 0.1 twin hold the same program; both must load without findings before
  // their listings are compared.
  LoadedProject typed;
  ASSERT_TRUE(typed.Load2_0(SourceFile("tests/ld2/hand_typed.ld2")));
  EXPECT_TRUE(typed.plc.Diagnostics().empty());
  LoadedProject twin;
  ASSERT_TRUE(twin.Load(SourceFile("tests/ld2/hand_typed.ld")));
  ASSERT_TRUE(twin.plc.Diagnostics().empty());

  const std::string listing = ListingText(typed.plc);
  // FirstDifference returns "" for equal texts and otherwise the first line where they part, so a
  // failure names the spot.
  EXPECT_EQ(FirstDifference(listing, ListingText(twin.plc)), "");
  // Listing lines end in CR LF even though the typed file uses LF.
  EXPECT_NE(listing.find("; Target : Atmel AVR ATmega8 28-PDIP\r\n"), std::string::npos);
  EXPECT_NE(listing.find("; Ylamp = PortB:#1\r\n"), std::string::npos);
  EXPECT_EQ(typed.plc.Program().Count(), 3);
}

// Neither address is checked against the micro: PortQ with bit 77 and an empty port with bit -1
// are kept as written. Of the two targets, the first one read is the selected one.
TEST(Ld2Reader, AddressesAreTakenAsWrittenAndTheFirstTargetIsSelected) {
  LoadedProject p;
  ASSERT_TRUE(p.Load2_0(
      "Korvane2.0\nTARGET_LIST\nTARGET\nMICRO=Atmel AVR ATmega8 28-PDIP\nIO_LIST\n"
      "INPUT Xa PortQ:#77\nRELAY Rb :#-1\nEND\nEND\nTARGET\nMICRO=other\nEND\nEND\n"));
  ASSERT_EQ(p.plc.Targets().Count(), 2);
  ASSERT_EQ(p.plc.SelectedTarget(), p.plc.Targets().items[0]);
  const ELEM_IO_LIST& io = *p.plc.SelectedTarget()->io_list;
  ASSERT_EQ(io.Count(), 2);
  const auto& input = static_cast<const ELEM_IO&>(*io.items[0]);
  const auto& relay = static_cast<const ELEM_IO&>(*io.items[1]);
  EXPECT_EQ(input.Marker(), "INPUT");
  EXPECT_EQ(input.port, "PortQ");
  EXPECT_EQ(input.bit, 77);
  EXPECT_EQ(relay.Marker(), "RELAY");
  // ":#-1" leaves nothing before the colon, so the port is empty and the bit is negative.
  EXPECT_EQ(relay.port, "");
  EXPECT_EQ(relay.bit, -1);
  EXPECT_NE(ListingText(p.plc).find("; Xa = PortQ:#77\r\n"), std::string::npos);
}

// COMMENT keeps everything after the one blank that follows the keyword, so two blanks give a text
// starting with one. COIL's three flags are negated, set-only and reset-only, in that order.
TEST(Ld2Reader, FieldsOfEachElement) {
  LoadedProject p;
  ASSERT_TRUE(p.Load2_0(
      "Korvane2.0\nPROGRAM\nRUNG\nCOMMENT  two  blanks\nCONTACTS Xa negated\n"
      "COIL Yb False True False\nRTO Tkeep -5\nMOVE d  |\nEND\nEND\n"));
  ASSERT_EQ(p.plc.Program().Count(), 1);
  const auto& items = static_cast<const ELEM_LIST&>(*p.plc.Program().items[0]).items;
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(static_cast<const ELEM_COMMENT&>(*items[0]).Text(), " two  blanks");
  EXPECT_TRUE(static_cast<const ELEM_CONTACTS&>(*items[1]).Negated());
  const auto& coil = static_cast<const ELEM_COIL&>(*items[2]);
  EXPECT_EQ(coil.Name(), "Yb");
  EXPECT_FALSE(coil.Negated());
  EXPECT_TRUE(coil.SetOnly());
  EXPECT_FALSE(coil.ResetOnly());
  // A reference dynamic_cast throws if the fourth element is not an RTO, which fails the test.
  const auto& timer = dynamic_cast<const ELEM_RTO&>(*items[3]);
  EXPECT_EQ(timer.name, "Tkeep");
  // A negative delay is taken as given, not refused.
  EXPECT_EQ(timer.delay, -5);
  const auto& move = static_cast<const ELEM_MOVE&>(*items[4]);
  EXPECT_EQ(move.Dest(), "d");
  // After "d" come two blanks and the end mark, which read as an empty source.
  EXPECT_EQ(move.Src(), "");
  EXPECT_EQ(items[4]->sourceLine, 8);
  EXPECT_EQ(items[4]->sourceColumn, 1);
}

// Indentation, line ends, a byte-order mark and blank lines change nothing.
TEST(Ld2Reader, LayoutCarriesNoMeaning) {
  // The writer's own form: CR LF ends, four blanks per level, and every target key present.
  const std::string neat =
      "Korvane2.0\r\nTARGET_LIST\r\n    TARGET\r\n        MICRO=m\r\n        CYCLE=1\r\n"
      "        CRYSTAL=2\r\n        BAUD=3\r\n        COMPILED=c\r\n        IO_LIST\r\n"
      "            INPUT Xa P:#1\r\n        END\r\n    END\r\nEND\r\nPROGRAM\r\n    RUNG\r\n"
      "        SERIES\r\n             OPEN\r\n        END\r\n         COIL Xa False False False\r\n"
      "    END\r\nEND\r\n";
  // The same content with a byte-order mark, blank lines, lone CR and LF ends, a tab after a line,
  // a UTF-8 character in front of PROGRAM that is read as white space, and no final line end.
  const std::string sloppy =
      "\xEF\xBB\xBF\n\t Korvane2.0 \rTARGET_LIST\nTARGET\r\nMICRO=m\n\t\t\tCYCLE=1\rCRYSTAL=2\n"
      "BAUD=3\nCOMPILED=c\n  IO_LIST\n\n\nINPUT Xa P:#1\nEND\nEND\nEND\n" +
      EncodeUtf8(0x3000) +
      "PROGRAM\nRUNG\nSERIES\nOPEN\nEND\n\tCOIL Xa False False False\t\nEND\nEND";
  LoadedProject a, b;
  ASSERT_TRUE(a.Load2_0(neat));
  ASSERT_TRUE(b.Load2_0(sloppy));
  EXPECT_TRUE(b.plc.Diagnostics().empty());
  // Written again, both trees give exactly the neat text, so none of the layout survives reading.
  EXPECT_EQ(b.plc.ToText().Joined(), neat);
  EXPECT_EQ(a.plc.ToText().Joined(), neat);
}

// A second PROGRAM adds its rung to the first, and a top-level TARGET without TARGET_LIST still
// counts as a target.
TEST(Ld2Reader, SectionsAddUpAndUnknownLinesAreSkipped) {
  LoadedProject p;
  ASSERT_TRUE(p.Load2_0("Korvane2.0\nPROGRAM\nRUNG\nOPEN\nEND\nEND\nNOTE x\nTARGET\nEND\n"
                        "PROGRAM\nRUNG\nBLINK\nSHORT\nEND\nEND\n"));
  EXPECT_EQ(p.plc.Program().Count(), 2);
  EXPECT_EQ(p.plc.Targets().Count(), 1);
  const auto& second = static_cast<const ELEM_LIST&>(*p.plc.Program().items[1]);
  ASSERT_EQ(second.Count(), 1);
  EXPECT_EQ(second.items[0]->Marker(), "SHORT");
  // There is one finding each for NOTE x and BLINK, yet the file loads.
  EXPECT_EQ(p.plc.Diagnostics().size(), 2u);
}

// One diagnostic, reduced to what the cases compare.
struct Finding {
  Diagnostic::Severity severity;
  int64_t line;
  int64_t column;
  std::string reason;
};

// The last finding of reading `text`, and whether the reading went to the end.
std::pair<bool, Finding> LastFinding(const std::string& text) {
  LoadedProject p;
  const bool loaded = p.Load2_0(text);
  // With no findings, line and column are -1, which no case expects, so a missing finding fails
  // the comparison.
  if (p.plc.Diagnostics().empty()) return {loaded, {Diagnostic::Severity::kWarning, -1, -1, ""}};
  // The last diagnostic is the one that counts: a failed reading ends with the error that stopped
  // it.
  const Diagnostic& d = p.plc.Diagnostics().back();
  return {loaded, {d.severity, d.line, d.column, d.reason}};
}

TEST(Ld2Reader, ErrorsAndWarningsWithTheirPlaces) {
  constexpr auto kError = Diagnostic::Severity::kError;
  constexpr auto kWarning = Diagnostic::Severity::kWarning;
  const std::string rung = "Korvane2.0\nPROGRAM\n RUNG\n";  // the case's line is line 4
  // Columns are 1-based and point at the faulty field. In "  COIL Ymotor Treu False False", the
  // two blanks, COIL, a blank, Ymotor and a blank take columns 1 to 14, so Treu is at 15. A
  // missing field points one past the line's end, as column 18 does for "COIL Y True False".
  // Findings at the end of the file use column 0 on the last line.
  const struct {
    std::string text;
    bool loaded;
    Finding expected;
  } cases[] = {
      // Malformed lines end the reading.
      {rung + "  COIL Ymotor Treu False False", false,
       {kError, 4, 15, "coil flag must be True or False, found \"Treu\""}},
      {rung + "CONTACTS Xa on", false,
       {kError, 4, 13, "contact flag must be normal or negated, found \"on\""}},
      {rung + "TON Tdelay 5sec", false,
       {kError, 4, 12,
        "delay must be a 32-bit decimal number of microseconds or a time such as 250ms, 1.5s, "
        "2min, 2h or T#1h30m, found \"5sec\""}},
      {rung + "TP Tpulse 1.0000005ms", false,
       {kError, 4, 11, "delay \"1.0000005ms\" is not a whole number of microseconds"}},
      {rung + "CTC C 2147483648", false,
       {kError, 4, 7, "limit must be a 32-bit decimal number, found \"2147483648\""}},
      {rung + "COIL Y True False", false, {kError, 4, 18, "expected the reset-only flag of COIL"}},
      {rung + "\tCONTACTS", false, {kError, 4, 10, "expected the name of CONTACTS"}},
      {rung + "MOVE a b c", false,
       {kError, 4, 10, "unexpected text after the fields of MOVE: \"c\""}},
      {rung + "MOVE a b | |", false,
       {kError, 4, 10, "unexpected text after the fields of MOVE: \"| |\""}},
      {rung + "OPEN |", false, {kError, 4, 6, "unexpected text after OPEN: \"|\""}},
      {rung + "SERIES x", false, {kError, 4, 8, "unexpected text after SERIES: \"x\""}},
      {"Korvane2.0\nTARGET\nIO_LIST\nINPUT Xa PortD2", false,
       {kError, 4, 10, "address must be port:#bit, found \"PortD2\""}},
      {"Korvane2.0\nTARGET\nIO_LIST\nOUTPUT Y P:#b1", false,
       {kError, 4, 13, "bit must be a 32-bit decimal number, found \"b1\""}},
      {"Korvane2.0\nTARGET\nIO_LIST\nINPUT Xa", false,
       {kError, 4, 9, "expected the address of INPUT"}},
      {"Korvane2.0\nTARGET\n  CYCLE=fast", false,
       {kError, 3, 9, "CYCLE must be a 32-bit decimal number, found \"fast\""}},
      {"\n Korvane0.1\nPROGRAM", false,
       {kError, 2, 2, "the first line must be \"Korvane2.0\", found \"Korvane0.1\""}},
      {"\n\n", false, {kError, 2, 0, "the file is empty; its first line must be \"Korvane2.0\""}},
      // Unknown lines are skipped: errors in the program, warnings before it.
      {"Korvane2.0\nTARGET\nFOO=1\nEND\nPROGRAM\nEND", true,
       {kWarning, 3, 1, "unknown line ignored: \"FOO=1\""}},
      {"Korvane2.0\nEND\nPROGRAM\nEND", true, {kWarning, 2, 1, "END closes no open section"}},
      {"Korvane2.0\nRUNG\n", true, {kWarning, 2, 1, "unknown line ignored: \"RUNG\""}},
      {rung + "  CONTACT Xa normal\nEND\nEND", true, {kError, 4, 3, "unknown element \"CONTACT\""}},
      {"Korvane2.0\nPROGRAM\nOPEN\nEND", true, {kError, 3, 1, "unknown element \"OPEN\""}},
      {"Korvane2.0\nPROGRAM\nEND\nEND", true, {kError, 4, 1, "END closes no open section"}},
      // Sections left open are closed by the end of the file.
      {rung + "OPEN\n\n", true, {kWarning, 5, 0, "RUNG not closed by END at the end of the file"}},
      {"Korvane2.0\nTARGET\nIO_LIST", true,
       {kWarning, 3, 0, "IO_LIST not closed by END at the end of the file"}},
  };
  // Each case reads its text alone and checks only the last finding and whether loading succeeded.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto [loaded, found] = LastFinding(c.text);
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(found.severity, c.expected.severity);
    EXPECT_EQ(found.line, c.expected.line);
    EXPECT_EQ(found.column, c.expected.column);
    EXPECT_EQ(found.reason, c.expected.reason);
  }
}

// The last text of MOVE and EQU runs to the end of its line: what the writer puts there, an
// empty text or one ending in white space, reads back as it was. Blanks typed after it and
// the end mark that earlier versions wrote are not part of it.
TEST(Ld2Reader, TheLastTextKeepsItsOwnWhiteSpace) {
  const std::string nbsp = EncodeUtf8(0xA0);
  const struct {
    std::string line;
    std::string first, last;
  } cases[] = {
      {" MOVE d ", "d", ""},
      {" MOVE d b\t", "d", "b\t"},
      {" MOVE d \t\v", "d", "\t\v"},
      {" EQU a b" + nbsp, "a", "b" + nbsp},
      {" EQU  ", "", ""},
      {" MOVE  \t", "", "\t"},
      {" MOVE d |", "d", "|"},
      {" MOVE d b\t\r", "d", "b\t"},  // a CR LF line end is not part of the text
      {" MOVE d  |", "d", ""},          // the end mark of earlier versions
      {" EQU a b\t |  ", "a", "b\t"},
      {" MOVE d b   ", "d", "b"},        // blanks typed after the text
      {" MOVE d b \t", "d", "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    LoadedProject p;
    ASSERT_TRUE(p.Load2_0("Korvane2.0\nPROGRAM\nRUNG\n" + c.line + "\nEND\nEND\n"));
    // The message after << is built only when the assertion fails, so front() is reached only when
    // a finding exists.
    ASSERT_TRUE(p.plc.Diagnostics().empty()) << p.plc.Diagnostics().front().reason;
    const ELEM& element = *static_cast<const ELEM_LIST&>(*p.plc.Program().items[0]).items[0];
    // The line holds either MOVE or EQU. The pointer cast yields null for EQU, which then takes
    // the reference cast.
    if (const auto* move = dynamic_cast<const ELEM_MOVE*>(&element)) {
      EXPECT_EQ(move->Dest(), c.first);
      EXPECT_EQ(move->Src(), c.last);
    } else {
      const auto& equ = dynamic_cast<const ELEM_EQU&>(element);
      EXPECT_EQ(equ.Op1(), c.first);
      EXPECT_EQ(equ.Op2(), c.last);
    }
  }
}

TEST(Ld2Reader, NestingPastTheLimitFailsAtTheLineThatOpensIt) {
  std::string text = "Korvane2.0\nPROGRAM\nRUNG\n";
  for (int i = 0; i <= LineReader::kMaxBlockDepth; ++i) text += "SERIES\n";
  const auto [loaded, found] = LastFinding(text);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(found.line, 3 + LineReader::kMaxBlockDepth + 1);
  EXPECT_EQ(found.reason, "nesting deeper than 1000 levels is not supported");
}

// Closed blocks give their levels back: many sibling blocks never reach the limit.
TEST(Ld2Reader, SiblingBlocksDoNotAddUpToTheLimit) {
  // Each pass opens a PARALLEL and a SERIES and closes both, so the depth below the rung returns
  // to zero and never exceeds two, however many passes there are.
  std::string text = "Korvane2.0\nPROGRAM\nRUNG\n";
  for (int i = 0; i < 3 * LineReader::kMaxBlockDepth; ++i) text += "PARALLEL\nSERIES\nEND\nEND\n";
  LoadedProject p;
  // The two ENDs close the rung and PROGRAM.
  EXPECT_TRUE(p.Load2_0(text + "END\nEND\n"));
  EXPECT_TRUE(p.plc.Diagnostics().empty());
}

}  // namespace
