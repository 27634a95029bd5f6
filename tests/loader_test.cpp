// The loader's line loop with the program and rung readers: the keyword table, what is
// ignored, error line numbers, what survives a failure, and the nesting limit.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "elements/plc.h"
#include "elements/contacts.h"
#include "elements/lists.h"
#include "elements/target.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"

#include "tests/test_support.h"
namespace {

// The structure of a list as text: markers, and the children of lists in brackets.
std::string Shape(const ELEM& node) {
  // Contacts add their name in parentheses, and lists add their children in brackets, built by
  // recursion.
  std::string out(node.Marker());
  if (const auto* contact = dynamic_cast<const ELEM_CONTACTS*>(&node)) {
    out.append("(").append(contact->Name()).append(")");
  }
  if (const auto* list = dynamic_cast<const ELEM_LIST*>(&node)) {
    out += "[";
    for (size_t i = 0; i < list->items.size(); ++i) {
      if (i > 0) out += ",";
      out += Shape(*list->items[i]);
    }
    out += "]";
  }
  return out;
}

std::string Repeat(std::string_view line, int times) {
  std::string out;
  // Each copy takes the line's size plus its newline, so the reserve is exact; a count of 0 gives
  // an empty string.
  out.reserve((line.size() + 1) * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) out.append(line).push_back('\n');
  return out;
}

// The fixture is itself a LoadedProject, so tests call Load, plc and ConsoleLines without a
// prefix.
class Loader : public testing::Test, public LoadedProject {
 protected:
  std::string ProgramShape() const { return Shape(plc.Program()); }
  // The errors the load found, one "line:column: reason" each.
  std::string Errors() const {
    std::string text;
    for (const Diagnostic& found : plc.Diagnostics()) {
      // Warnings and other non-error diagnostics are left out.
      if (found.severity != Diagnostic::Severity::kError) continue;
      text += std::to_string(found.line) + ":" + std::to_string(found.column) + ": " +
              found.reason + "\n";
    }
    return text;
  }
};

using Lines = std::vector<std::string>;

TEST_F(Loader, ReadsNestedBlocksIntoRungs) {
  const bool ok = Load(
      "Korvane0.1\n"
      "PROGRAM\n"
      "\n"
      "RUNG\n"
      "    CONTACTS Xbutton 0\n"
      "    PARALLEL\n"
      "        COIL Ylamp 0 0 0\n"
      "        SERIES\n"
      "            OSR\n"
      "            COIL Ypulse 0 0 0\n"
      "        END\n"
      "    END\n"
      "END\n"
      "RUNG\n"
      "    RTO Tkeep 500\n"
      "END\n");
  EXPECT_TRUE(ok);
  EXPECT_EQ(ProgramShape(),
            "PROGRAM[RUNG[CONTACTS(Xbutton),PARALLEL[COIL,SERIES[OSR,COIL]]],RUNG[]]");
  // The closing "  2 RUNG" line gives the number of rungs loaded.
  EXPECT_EQ(ConsoleLines(),
            (Lines{"PLC created", "Target created", "Ignored : RTO Tkeep 500", "  2 RUNG"}));
  ASSERT_NE(plc.SelectedTarget(), nullptr);
  ASSERT_EQ(plc.Targets().Count(), 1);
  EXPECT_EQ(plc.Targets().items[0], plc.SelectedTarget());
  // Compiler mode refuses what this run ignores: the reason and place are kept.
  EXPECT_EQ(Errors(), "15:5: unknown element \"RTO\"\n");
}

struct RungLineCase {
  std::string line;
  std::string shape;    // the rung after reading the line
  std::string ignored;  // the console line it gives, if any
};

// Keywords match only in upper case and as a whole word. A bare keyword that needs operands is
// ignored with a console line. A keyword that takes no operand is ignored when one follows.
// Surrounding blanks are trimmed, but a tab between TON and its operand is refused. Blank lines
// add nothing and print nothing, and SERIES and PARALLEL open empty blocks.
TEST_F(Loader, RungReaderKeywordTable) {
  const RungLineCase cases[] = {
      {"COMMENT blink", "RUNG[COMMENT]", ""},
      {"COMMENT    spaced   text", "RUNG[COMMENT]", ""},
      {"COMMENT", "RUNG[]", "Ignored : COMMENT"},
      {"COMMENT \t", "RUNG[]", "Ignored : COMMENT"},  // trimmed to the bare word
      {"CONTACTS X 0", "RUNG[CONTACTS(X)]", ""},
      {"CONTACTS", "RUNG[]", "Ignored : CONTACTS"},
      {"COIL Y 0 0 0", "RUNG[COIL]", ""},
      {"TON T 5", "RUNG[TON]", ""},
      {"TOF T 5", "RUNG[TOF]", ""},
      {"CTC C 9", "RUNG[CTC]", ""},
      {"MOVE a b", "RUNG[MOVE]", ""},
      {"EQU a b", "RUNG[EQU]", ""},
      {"OPEN", "RUNG[OPEN]", ""},
      {"\t OPEN \t", "RUNG[OPEN]", ""},
      {"OPEN x", "RUNG[]", "Ignored : OPEN x"},
      {"OPEN\tx", "RUNG[]", "Ignored : OPEN\tx"},
      {"SHORT", "RUNG[SHORT]", ""},
      {"OSR", "RUNG[OSR]", ""},
      {"OSF", "RUNG[OSF]", ""},
      {"OSF 1", "RUNG[]", "Ignored : OSF 1"},
      {"RTO Tkeep 500", "RUNG[]", "Ignored : RTO Tkeep 500"},
      {"TONX T 5", "RUNG[]", "Ignored : TONX T 5"},
      {"TON\tT 5", "RUNG[]", "Ignored : TON\tT 5"},
      {"PROGRAM", "RUNG[]", "Ignored : PROGRAM"},
      {"Korvane0.1", "RUNG[]", "Ignored : Korvane0.1"},
      {"open", "RUNG[]", "Ignored : open"},
      {"contacts X 0", "RUNG[]", "Ignored : contacts X 0"},
      {"series", "RUNG[]", "Ignored : series"},
      {"end", "RUNG[]", "Ignored : end"},
      {"", "RUNG[]", ""},
      {" \t ", "RUNG[]", ""},
      {"SERIES", "RUNG[SERIES[]]", ""},
      {"PARALLEL", "RUNG[PARALLEL[]]", ""},
  };
  for (const RungLineCase& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    // A new project for each case keeps console lines from piling up; without a header no "Target
    // created" line appears.
    LoadedProject fresh;
    // The END after the line closes a SERIES or PARALLEL it opened; the file end the rung.
    EXPECT_TRUE(fresh.Load("PROGRAM\nRUNG\n" + c.line + "\nEND\n"));
    EXPECT_EQ(Shape(fresh.plc.Program()), "PROGRAM[" + c.shape + "]");
    Lines expected{"PLC created"};
    if (!c.ignored.empty()) expected.push_back(c.ignored);
    expected.push_back("  1 RUNG");
    EXPECT_EQ(fresh.ConsoleLines(), expected);
  }
}

// The nested RUNG line only prints an ignore line. The END after SHORT closes the first rung, and
// the OSR between rungs is dropped with no console line.
TEST_F(Loader, RungLineInsideARungIsIgnoredAndTheNextEndClosesTheRung) {
  EXPECT_TRUE(Load("PROGRAM\nRUNG\nOPEN\nRUNG\nSHORT\nEND\nOSR\nRUNG\nOSF\nEND\n"));
  EXPECT_EQ(ProgramShape(), "PROGRAM[RUNG[OPEN,SHORT],RUNG[OSF]]");
  EXPECT_EQ(ConsoleLines(), (Lines{"PLC created", "Ignored : RUNG", "  2 RUNG"}));
}

// Outside a rung, the second PROGRAM, stray elements, lowercase "rung" and stray ENDs are dropped
// silently. The last RUNG, with no END, still counts.
TEST_F(Loader, LinesBetweenRungsAreSkippedSilently) {
  EXPECT_TRUE(Load("Korvane0.1\nEND\nPROGRAM\nEND\nPROGRAM\nOPEN\nnonsense\n\nRUNG\nEND\n"
                   "CONTACTS X 0\nrung\nRUNG\n"));
  EXPECT_EQ(ProgramShape(), "PROGRAM[RUNG[],RUNG[]]");
  EXPECT_EQ(ConsoleLines(), (Lines{"PLC created", "Target created", "  2 RUNG"}));
}

// Blank and whitespace-only lines are counted. In "TON Tdelay 500ms", "TON " and "Tdelay " take 11
// characters, so the bad delay starts at column 12.
TEST_F(Loader, ErrorLineCountsBlankLinesAndKeepsEarlierRungs) {
  const bool ok = Load(
      "\n"                     // 1
      "Korvane0.1\n"           // 2
      "\n"                     // 3
      "PROGRAM\n"              // 4
      "RUNG\n"                 // 5
      "\n"                     // 6
      "CONTACTS Xa 0\n"        // 7
      "END\n"                  // 8
      "  \t\n"                 // 9
      "RUNG\n"                 // 10
      "SERIES\n"               // 11
      "\n"                     // 12
      "PARALLEL\n"             // 13
      "OPEN\n"                 // 14
      "TON Tdelay 500ms\n"     // 15: malformed
      "END\n"
      "END\n"
      "END\n"
      "RUNG\n"
      "SHORT\n"
      "END\n");
  EXPECT_FALSE(ok);
  // The rung holding the failure is lost with all it held, and reading stops there.
  EXPECT_EQ(ProgramShape(), "PROGRAM[RUNG[CONTACTS(Xa)]]");
  EXPECT_EQ(ConsoleLines(), (Lines{"PLC created", "Target created", "Error near line 15"}));
  EXPECT_EQ(plc.Targets().Count(), 1);
  EXPECT_EQ(Errors(), "15:12: delay must be a 32-bit decimal number, found \"500ms\"\n");

  // What was loaded is what gets written.
  StringSink written;
  {
    // The written text is only inspected after the writer's block has ended.
    LineWriter sw(written);
    plc.WriteToTextStream(sw, "");
  }
  // The loaded contact is written in expanded form, with \r\n line ends; the lost rung's OPEN and
  // the unread SHORT never appear.
  EXPECT_NE(written.text.find("         CONTACTS Xa normal\r\n"), std::string::npos);
  EXPECT_EQ(written.text.find("OPEN"), std::string::npos);
  EXPECT_EQ(written.text.find("SHORT"), std::string::npos);
}

// A bare CONTACTS is ignored, but a CONTACTS with a name and no value is an error. It loses the
// rung it is in, here the only one.
TEST_F(Loader, MalformedFirstElementLosesTheOnlyRung) {
  EXPECT_FALSE(Load("Korvane0.1\nPROGRAM\n\nRUNG\nCONTACTS Xbutton\nCOIL Ylamp 0 0 0\nEND\n"));
  EXPECT_EQ(ProgramShape(), "PROGRAM[]");
  EXPECT_EQ(ConsoleLines(), (Lines{"PLC created", "Target created", "Error near line 5"}));
}

TEST_F(Loader, MissingEndsCloseAtTheEndOfTheFile) {
  // Every open block and the rung are closed at the end of the file, and the load succeeds.
  EXPECT_TRUE(Load("PROGRAM\nRUNG\nOPEN\nPARALLEL\nSERIES\nSHORT"));
  EXPECT_EQ(ProgramShape(), "PROGRAM[RUNG[OPEN,PARALLEL[SERIES[SHORT]]]]");
  EXPECT_EQ(ConsoleLines(), (Lines{"PLC created", "  1 RUNG"}));
}

TEST_F(Loader, LinesBeforeTheHeaderAreIgnoredAndCounted) {
  const bool ok = Load("\nhello\n  \n\tKorvane0.1 \nPROGRAM\nRUNG\nCTC C nine\n");
  EXPECT_FALSE(ok);
  EXPECT_EQ(ConsoleLines(),
            (Lines{"PLC created", "Ignored : hello", "Target created", "Error near line 7"}));
}

TEST_F(Loader, HeaderRecognisedBehindAByteOrderMarkAndUnicodeSpaces) {
  // CRLF line ends are accepted as well.
  EXPECT_TRUE(Load("\xEF\xBB\xBF\xE3\x80\x80Korvane0.1\xC2\xA0\r\nPROGRAM\r\nRUNG\r\nOPEN\r\nEND\r\n"));
  EXPECT_NE(plc.SelectedTarget(), nullptr);
  EXPECT_EQ(ProgramShape(), "PROGRAM[RUNG[OPEN]]");
}

TEST_F(Loader, WithoutHeaderNothingIsLoadedButTheResultIsTrue) {
  // Without the header every non-blank line is printed as ignored, including the lowercase header
  // at the end. The result is still true.
  EXPECT_TRUE(Load("hello\n\nRUNG\nOPEN\nEND\nkorvane0.1\n"));
  EXPECT_EQ(plc.SelectedTarget(), nullptr);
  EXPECT_EQ(plc.Targets().Count(), 0);
  EXPECT_EQ(ProgramShape(), "PROGRAM[]");
  EXPECT_EQ(ConsoleLines(), (Lines{"PLC created", "Ignored : hello", "Ignored : RUNG",
                                   "Ignored : OPEN", "Ignored : END", "Ignored : korvane0.1"}));
}

TEST_F(Loader, ProgramWithoutHeaderHasNoTarget) {
  // PROGRAM alone is enough to read rungs, but only the header creates a target.
  EXPECT_TRUE(Load("PROGRAM\nRUNG\nOPEN\nEND\n"));
  EXPECT_EQ(plc.SelectedTarget(), nullptr);
  EXPECT_EQ(plc.Targets().Count(), 0);
  EXPECT_EQ(ProgramShape(), "PROGRAM[RUNG[OPEN]]");
}

TEST_F(Loader, HeaderAloneGivesATargetAndAnEmptyProgram) {
  EXPECT_TRUE(Load("Korvane0.1"));
  ASSERT_NE(plc.SelectedTarget(), nullptr);
  EXPECT_EQ(plc.Targets().Count(), 1);
  EXPECT_EQ(plc.SelectedTarget()->io_list->Count(), 0);
  EXPECT_EQ(ProgramShape(), "PROGRAM[]");
  // Even with no rungs the rung count is printed.
  EXPECT_EQ(ConsoleLines(), (Lines{"PLC created", "Target created", "  0 RUNG"}));
}

TEST_F(Loader, EmptyContentLoadsNothing) {
  // With no header, no PROGRAM and no lines, not even a rung count is printed.
  EXPECT_TRUE(Load(""));
  EXPECT_EQ(ConsoleLines(), (Lines{"PLC created"}));
}

// Depth of the deepest block under `node`, without recursion.
int NestingDepth(const ELEM_LIST& rung) {
  int depth = 0;
  const ELEM_LIST* list = &rung;
  // Only the first child of each level is followed. The tests build single chains, so that path is
  // the deepest; the rung itself is not counted.
  while (!list->items.empty()) {
    list = dynamic_cast<const ELEM_LIST*>(list->items.front());
    if (list == nullptr) break;
    ++depth;
  }
  return depth;
}

constexpr int kLimit = LineReader::kMaxBlockDepth;

TEST_F(Loader, ThousandNestedBlocksLoad) {
  ASSERT_EQ(kLimit, 1000);
  std::string content = "Korvane0.1\nPROGRAM\nRUNG\n";
  for (int i = 0; i < kLimit; ++i) content += (i % 2 == 0) ? "SERIES\n" : "PARALLEL\n";
  // 1001 ENDs close the 1000 blocks and then the rung.
  content += "OPEN\n" + Repeat("END", kLimit + 1);
  // The depth is per open block: a second chain as deep in the same rung loads as well.
  content += "RUNG\n" + Repeat("SERIES", kLimit) + Repeat("END", kLimit + 1);
  EXPECT_TRUE(Load(content));
  ASSERT_EQ(plc.Program().Count(), 2);
  for (const auto& rung : plc.Program().items) {
    EXPECT_EQ(NestingDepth(static_cast<const ELEM_LIST&>(*rung)), kLimit);
  }
  EXPECT_EQ(ConsoleLines(), (Lines{"PLC created", "Target created", "  2 RUNG"}));
  EXPECT_EQ(Errors(), "");
}

TEST_F(Loader, SiblingBlocksDoNotAddUpToTheLimit) {
  // 999 levels, closed, then 999 more: never deeper than 999 at a time.
  std::string content = "PROGRAM\nRUNG\n";
  for (int round = 0; round < 3; ++round) {
    // Each round opens 999 blocks, closes them all, and leaves one PARALLEL directly in the rung,
    // which is why the rung counts 3 below.
    content += Repeat("PARALLEL", kLimit - 1) + "SHORT\n" + Repeat("END", kLimit - 1);
  }
  content += "END\n";
  EXPECT_TRUE(Load(content));
  ASSERT_EQ(plc.Program().Count(), 1);
  EXPECT_EQ(plc.Program().items[0]->Marker(), "RUNG");
  EXPECT_EQ(static_cast<const ELEM_LIST&>(*plc.Program().items[0]).Count(), 3);
}

TEST_F(Loader, OneLevelPastTheLimitFailsAtTheLineThatOpensIt) {
  std::string content = "Korvane0.1\nPROGRAM\nRUNG\nEND\nRUNG\n";
  // The loop writes 1001 block lines, one more than the limit.
  for (int i = 0; i <= kLimit; ++i) content += (i % 2 == 0) ? "PARALLEL\n" : "SERIES\n";
  content += "OPEN\n" + Repeat("END", kLimit + 2);
  EXPECT_FALSE(Load(content));
  const int failing = 5 + kLimit + 1;  // the rung line is 5, its blocks follow
  EXPECT_EQ(ConsoleLines(),
            (Lines{"PLC created", "Target created", "Error near line " + std::to_string(failing)}));
  // The SERIES line that would open level 1,001 is named, at its first column.
  EXPECT_EQ(Errors(), std::to_string(failing) + ":1: nesting deeper than 1000 levels is not supported\n");
  // The empty first rung, closed before the failure, survives; the failing rung is lost.
  EXPECT_EQ(ProgramShape(), "PROGRAM[RUNG[]]");
}

TEST_F(Loader, AMillionSeriesLinesStopAtTheFirstLevelPastTheLimit) {
  const std::string content = "Korvane0.1\nPROGRAM\nRUNG\n" + Repeat("SERIES", 1000000);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Load(content));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(ConsoleLines(), (Lines{"PLC created", "Target created", "Error near line 1004"}));
  EXPECT_EQ(Errors(), "1004:1: nesting deeper than 1000 levels is not supported\n");
  EXPECT_EQ(ProgramShape(), "PROGRAM[]");
  // Reported for information only: reading stops at line 1004 and so should be quick.
  RecordProperty("load_ms", static_cast<int>(
                                std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
}

}  // namespace
