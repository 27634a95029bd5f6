// The 2.0 program file text: header, target block, indentation of nested lists, the one
// line of every leaf, and entry lines that read back to the same fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elements/plc.h"
#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/move.h"
#include "elements/target.h"
#include "elements/timers.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "text/trim.h"
#include "tests/test_support.h"

namespace {

using Lines = std::vector<std::string>;

// Splits at CR LF; every line written must end with one.
Lines SplitCrLfStrict(const std::string& text) {
  Lines lines;
  size_t start = 0;
  // Text that ends exactly in CR LF ends the loop with start equal to its size, and empty text
  // gives no lines.
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      // The failure is recorded and the trailing piece is dropped, so the lines returned so far
      // stay usable.
      ADD_FAILURE() << "text after the last line end: " << text.substr(start);
      break;
    }
    lines.push_back(text.substr(start, end - start));
    // The two characters of CR LF are skipped; for "A\r\nB\r\n", end is 1, then start is 3, end is
    // 4, and start is 6, the size.
    start = end + 2;
  }
  return lines;
}

class Writer : public testing::Test, public LoadedProject {
 protected:
  // Writes the whole loaded project at top level, with an empty indent, and splits it into lines.
  Lines Written() const {
    StringSink sink;
    {
      LineWriter sw(sink);
      plc.WriteToTextStream(sw, "");
    }
    return SplitCrLfStrict(sink.text);
  }
};

// One element's line, written with the given indent.
std::string LineOf(const ELEM& element, std::string_view indent = "") {
  StringSink sink;
  {
    LineWriter sw(sink);
    element.WriteToTextStream(sw, indent);
  }
  const Lines lines = SplitCrLfStrict(sink.text);
  // An element must write exactly one line; with none written, an empty string is returned in
  // place of reading lines[0].
  EXPECT_EQ(lines.size(), 1u);
  return lines.empty() ? "" : lines[0];
}

// With nothing loaded, the output is the header, an empty target list and an empty program.
TEST_F(Writer, EmptyProjectIsFiveLines) {
  EXPECT_EQ(Written(), (Lines{"Korvane2.0", "TARGET_LIST", "END", "PROGRAM", "END"}));
}

TEST_F(Writer, TargetWithoutKeyLinesWritesDefaults) {
  // A file with only its header line still creates one target, and its unset keys are written as
  // empty text or 0.
  ASSERT_TRUE(Load("Korvane0.1\n"));
  EXPECT_EQ(Written(), (Lines{
                           "Korvane2.0",
                           "TARGET_LIST",
                           "    TARGET",
                           "        MICRO=",
                           "        CYCLE=0",
                           "        CRYSTAL=0",
                           "        BAUD=0",
                           "        COMPILED=",
                           "        IO_LIST",
                           "        END",
                           "    END",
                           "END",
                           "PROGRAM",
                           "END",
                       }));
}

TEST_F(Writer, WholeProjectFromA01File) {
  ASSERT_TRUE(Load(
      "Korvane0.1\n"
      "MICRO=Atmel AVR ATmega8 28-PDIP\n"
      "CYCLE=10000\n"
      "CRYSTAL=4000000\n"
      "BAUD=2400\n"
      "IO LIST\n"
      "Xbutton at 4\n"
      "Yled at 15\n"
      "END\n"
      "END\n"
      "PROGRAM\n"
      "RUNG\n"
      "CONTACTS Xbutton 0\n"
      "TON Tdelay 500000\n"
      "COIL Yled 0 0 0\n"
      "END\n"
      "RUNG\n"
      "PARALLEL\n"
      "SERIES\n"
      "CONTACTS Yled 1\n"
      "OSR\n"
      "END\n"
      "SHORT\n"
      "END\n"
      "COIL Yled 0 1 0\n"
      "END\n"));
  // Pins 4 and 15 of the 0.1 list come out as PortD:#2 and PortB:#1; contact flag 0 or 1 becomes
  // normal or negated, and the coil flags become False or True. Block lines are indented 4 per
  // level and leaves one blank more, for example a leaf at 8 in a RUNG gives 9.
  EXPECT_EQ(Written(), (Lines{
                           "Korvane2.0",
                           "TARGET_LIST",
                           "    TARGET",
                           "        MICRO=Atmel AVR ATmega8 28-PDIP",
                           "        CYCLE=10000",
                           "        CRYSTAL=4000000",
                           "        BAUD=2400",
                           "        COMPILED=",
                           "        IO_LIST",
                           "            INPUT Xbutton PortD:#2",
                           "            OUTPUT Yled PortB:#1",
                           "        END",
                           "    END",
                           "END",
                           "PROGRAM",
                           "    RUNG",
                           "         CONTACTS Xbutton normal",
                           "         TON Tdelay 500000",
                           "         COIL Yled False False False",
                           "    END",
                           "    RUNG",
                           "        PARALLEL",
                           "            SERIES",
                           "                 CONTACTS Yled negated",
                           "                 OSR",
                           "            END",
                           "             SHORT",
                           "        END",
                           "         COIL Yled False True False",
                           "    END",
                           "END",
                       }));
}

// The values are kept as int32, so CRYSTAL=4294967295 is written as -1, CYCLE=2147483648 as
// -2147483648, and +0 as 0.
TEST_F(Writer, NumbersAreWrittenAsTheSignedValuesTheyHold) {
  ASSERT_TRUE(Load("Korvane0.1\nCRYSTAL=4294967295\nCYCLE=2147483648\nBAUD=+0\nEND\n"));
  const Lines lines = Written();
  ASSERT_GE(lines.size(), 7u);
  // Index 4 is CYCLE because the header, TARGET_LIST, TARGET and MICRO lines come first.
  EXPECT_EQ(lines[4], "        CYCLE=-2147483648");
  EXPECT_EQ(lines[5], "        CRYSTAL=-1");
  EXPECT_EQ(lines[6], "        BAUD=0");
}

TEST_F(Writer, EntryWithoutPortWritesAnEmptyPort) {
  ASSERT_TRUE(Load("Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nIO LIST\nXa at 1\nRr at 99\nEND\n"));
  const Lines lines = Written();
  ASSERT_GE(lines.size(), 11u);
  // Entries with no port on the chip write an empty port and bit 0, and 99 turns into a RELAY
  // entry.
  EXPECT_EQ(lines[9], "            INPUT Xa :#0");
  EXPECT_EQ(lines[10], "            RELAY Rr :#0");
  // Default-built entries write an empty name, which leaves two blanks after the keyword.
  EXPECT_EQ(LineOf(ELEM_IO_INPUT()), "INPUT  :#0");
  EXPECT_EQ(LineOf(ELEM_IO_OUTPUT(), "  "), "  OUTPUT  :#0");
}

TEST_F(Writer, FailedTargetSectionLeavesTheTargetListEmpty) {
  // CYCLE=x makes the load fail, and neither the target nor the rung is kept in the written
  // project.
  ASSERT_FALSE(Load("Korvane0.1\nMICRO=ANSI C Code\nCYCLE=x\nPROGRAM\nRUNG\nEND\n"));
  EXPECT_EQ(Written(), (Lines{"Korvane2.0", "TARGET_LIST", "END", "PROGRAM", "END"}));
}

TEST_F(Writer, EachBlockLevelIndentsFourMore) {
  ASSERT_TRUE(Load(
      "PROGRAM\n"
      "RUNG\n"
      "OPEN\n"
      "COMMENT blink\n"
      "PARALLEL\n"
      "OPEN\n"
      "COMMENT   two  blanks\n"
      "SERIES\n"
      "OPEN\n"
      "END\n"
      "PARALLEL\n"
      "END\n"
      "END\n"
      "END\n"
      "RUNG\n"
      "END\n"));
  // Each nesting level adds four blanks to block lines. A comment is written at its block's indent
  // with no leaf blank, and its keyword appears twice; the blanks inside it are kept as given.
  EXPECT_EQ(Written(), (Lines{
                           "Korvane2.0",
                           "TARGET_LIST",
                           "END",
                           "PROGRAM",
                           "    RUNG",
                           "         OPEN",
                           "        COMMENT COMMENT blink",
                           "        PARALLEL",
                           "             OPEN",
                           "            COMMENT COMMENT   two  blanks",
                           "            SERIES",
                           "                 OPEN",
                           "            END",
                           "            PARALLEL",
                           "            END",
                           "        END",
                           "    END",
                           "    RUNG",
                           "    END",
                           "END",
                       }));
}

// Each leaf writes one blank, its keyword and its fields; numeric flags become words, and the
// comment is the one leaf with no leading blank.
TEST_F(Writer, EveryLeafWritesOneSeparatedLine) {
  const struct {
    std::unique_ptr<ELEM> element;
    std::string line;
  } cases[] = {
      {plc.Make<ELEM_CONTACTS>(&plc, "CONTACTS Xa 0"), " CONTACTS Xa normal"},
      {plc.Make<ELEM_CONTACTS>(&plc, "CONTACTS Xa negated"), " CONTACTS Xa negated"},
      {plc.Make<ELEM_CONTACTS>(&plc, "CONTACTS  1"), " CONTACTS  negated"},
      {plc.Make<ELEM_COIL>(&plc, "COIL Y 1 0 0"), " COIL Y True False False"},
      {plc.Make<ELEM_COIL>(&plc, "COIL Y 0 1 0"), " COIL Y False True False"},
      {plc.Make<ELEM_COIL>(&plc, "COIL Y 0 0 1"), " COIL Y False False True"},
      {plc.Make<ELEM_COIL>(&plc, "COIL Y 1 1 1"), " COIL Y True True True"},
      {plc.Make<ELEM_TON>(&plc, "TON Tdelay 500000"), " TON Tdelay 500000"},
      {plc.Make<ELEM_TOF>(&plc, "TOF Toff -15000"), " TOF Toff -15000"},
      {plc.Make<ELEM_RTO>(&plc, "RTO Tkeep 25000"), " RTO Tkeep 25000"},
      {plc.Make<ELEM_TON>(&plc, "TON Tmin -2147483648"), " TON Tmin -2147483648"},
      {plc.Make<ELEM_CTC>(&plc, "CTC Ccount 9"), " CTC Ccount 9"},
      {plc.Make<ELEM_CTC>(&plc, "CTC Ccount -1"), " CTC Ccount -1"},
      {plc.Make<ELEM_MOVE>(&plc, "MOVE Vout Vin"), " MOVE Vout Vin"},
      {plc.Make<ELEM_EQU>(&plc, "EQU Ccount 5"), " EQU Ccount 5"},
      {plc.Make<ELEM_EQU>(&plc, "EQU a\tb c"), " EQU a\tb c"},
      // A last text that is empty or ends in white space is written as it stands, unmarked.
      {plc.Make<ELEM_MOVE>(&plc, "MOVE a  x"), " MOVE a "},
      {plc.Make<ELEM_MOVE>(&plc, "MOVE a b\t x"), " MOVE a b\t"},
      {plc.Make<ELEM_EQU>(&plc, "EQU   x"), " EQU  "},
      {plc.Make<ELEM_EQU>(&plc, "EQU a b\xC2\xA0 x"), " EQU a b\xC2\xA0"},
      {plc.Make<ELEM_MOVE>(&plc, "MOVE a |"), " MOVE a |"},
      {plc.Make<ELEM_MOVE>(&plc, "MOVE  \tb"), " MOVE  \tb"},
      {plc.Make<ELEM_OPEN>(&plc, "OPEN"), " OPEN"},
      {plc.Make<ELEM_SHORT>(&plc, "SHORT"), " SHORT"},
      {plc.Make<ELEM_ONE_SHOT_RISING>(&plc, "OSR"), " OSR"},
      {plc.Make<ELEM_ONE_SHOT_FALLING>(&plc, "OSF"), " OSF"},
      {plc.Make<ELEM_COMMENT>(&plc, "COMMENT x  y"), "COMMENT COMMENT x  y"},
  };
  // Each element is written twice, with no indent and with four blanks, and the indent must simply
  // prefix the same line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LineOf(*c.element), c.line);
    EXPECT_EQ(LineOf(*c.element, "    "), "    " + c.line);
  }
}

TEST_F(Writer, BaseVersionWritesItsErrorLine) {
  // A leaf that keeps the base WriteToTextStream writes an error line, with its marker in place of
  // fields.
  const PlainLeaf leaf(&plc);
  EXPECT_EQ(LineOf(leaf, "  "), "  *Error* ELEM Marker*ERROR* ELEM WriteToTextStream : can't be used");
}

TEST_F(Writer, EntryLinesReadBackToTheSameFields) {
  // Four entries, one of them an explicit INPUT line with a negative bit, which must survive the
  // round trip as well.
  ASSERT_TRUE(Load("Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nIO LIST\n"
                   "Xbutton at 4\nYled at 15\nRflag at 1\nINPUT Xn PortF:#-3\nEND\nEND\n"));
  const ELEM_IO_LIST& original = *plc.SelectedTarget()->io_list;
  ASSERT_EQ(original.Count(), 4);

  // The written entry lines, trimmed, form the I/O list of a new 0.1 file.
  std::string again = "Korvane0.1\nMICRO=ANSI C Code\nIO LIST\n";
  for (const std::string& line : Written()) {
    // Trimming strips the block indent, so each entry line is added to the new file's I/O list
    // exactly as written.
    const std::string_view trimmed = Trim(line);
    if (trimmed.starts_with("INPUT ") || trimmed.starts_with("OUTPUT ") ||
        trimmed.starts_with("RELAY ")) {
      again.append(trimmed).append("\n");
    }
  }
  again += "END\nEND\n";

  StringSink sink;
  LineWriter out(sink);
  // The reread project reports to its own sink and does not touch the fixture's plc.
  PLC reread(out);
  LineReader sr(again, out);
  ASSERT_TRUE(reread.LoadFromLines(sr));
  const ELEM_IO_LIST& copy = *reread.SelectedTarget()->io_list;
  ASSERT_EQ(copy.Count(), original.Count());
  // Entries are compared by index, so the order must be kept too.
  for (int32_t i = 0; i < original.Count(); ++i) {
    // Both lists are read as ELEM_IO, the type of the entry items that both lists hold.
    const auto& a = static_cast<const ELEM_IO&>(*original.items[i]);
    const auto& b = static_cast<const ELEM_IO&>(*copy.items[i]);
    SCOPED_TRACE(a.name);
    EXPECT_EQ(b.Marker(), a.Marker());
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.port, a.port);
    EXPECT_EQ(b.bit, a.bit);
  }
}

}  // namespace
