// Operation table of the VM compiler: the table lines that INCREMENT, ASSIGN and Op render,
// the op-code search with its fallback row, and the diagnostics printed instead of code.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/line_writer.h"
#include "vm/vm_compiler.h"

#include "tests/test_support.h"
namespace {

// Re-exports the protected FindOp and Op of VM_COMPILER and inherits its constructors, so the
// tests can call both directly on an ordinary object.
class TestableVm : public VM_COMPILER {
 public:
  using VM_COMPILER::VM_COMPILER;
  using VM_COMPILER::FindOp;
  using VM_COMPILER::Op;
};

// Each test gets a fresh compiler whose lines go to the captured output, and TakeOutput hands back
// what the calls since the last take printed.
class VmOpTable : public ::testing::Test, public CapturedOutput {
 protected:
  // Base classes are built before members, so out from CapturedOutput already exists when vmc is
  // constructed from it.
  TestableVm vmc{out};
};

// Every expected line carries a CR LF end, the same end the writer puts after each printed line.
std::string Line(const std::string& text) { return text + "\r\n"; }

// One call and the single line it must print; what names the case in a failure message.
struct TableLineCase {
  const char* what;
  void (*call)(TestableVm&);
  const char* expected;
};

// The op code is printed as four hex digits, so 4 gives 0004 and 60 gives 003c, while -2 shows its
// 32-bit pattern fffffffe. Text sources are trimmed and read as numbers where they fit an int32,
// so " -07 " becomes -7 with op 4, and other text is moved as a name with op 5.
const TableLineCase kTableLineCases[] = {
    {"INCREMENT", [](TestableVm& v) { v.INCREMENT("Cnt"); }, "          0006, Cnt ; INC Cnt"},
    {"ASSIGN integer", [](TestableVm& v) { v.ASSIGN("X", 5); }, "          0004, X, 5 ; MOVE X, 5"},
    {"ASSIGN text 5", [](TestableVm& v) { v.ASSIGN("X", std::string_view("5")); },
     "          0004, X, 5 ; MOVE X, 5"},
    {"ASSIGN text 005", [](TestableVm& v) { v.ASSIGN("X", std::string_view("005")); },
     "          0004, X, 5 ; MOVE X, 5"},
    {"ASSIGN text with blanks and sign", [](TestableVm& v) { v.ASSIGN("X", std::string_view(" -07 ")); },
     "          0004, X, -7 ; MOVE X, -7"},
    {"ASSIGN negative integer", [](TestableVm& v) { v.ASSIGN("X", -2147483647 - 1); },
     "          0004, X, -2147483648 ; MOVE X, -2147483648"},
    {"ASSIGN variable", [](TestableVm& v) { v.ASSIGN("X", std::string_view("Y")); },
     "          0005, X, Y ; MOVE X, Y"},
    // Out of the 32-bit range, so not a number: it is moved as a variable name.
    {"ASSIGN text beyond int32", [](TestableVm& v) { v.ASSIGN("X", std::string_view("2147483648")); },
     "          0005, X, 2147483648 ; MOVE X, 2147483648"},
    {"ASSIGN operand with braces", [](TestableVm& v) { v.ASSIGN("X", std::string_view("{0}")); },
     "          0005, X, {0} ; MOVE X, {0}"},
    {"Op ELSE", [](TestableVm& v) { v.Op(60, {}); }, "          003c ; ELSE"},
    {"Op label row", [](TestableVm& v) { v.Op(-2, {"L1"}); }, "          fffffffe, L1 ; L1:"},
    {"INCREMENT of a number", [](TestableVm& v) { v.INCREMENT("12"); },
     "*ERROR* 12 is not a variable"},
    {"ASSIGN to a number", [](TestableVm& v) { v.ASSIGN(" -3 ", 1); }, "*ERROR*  -3  is not a variable"},
    // The name is checked before the source is converted, and only once.
    {"ASSIGN text to a number", [](TestableVm& v) { v.ASSIGN("12", std::string_view("5")); },
     "*ERROR* 12 is not a variable"},
    {"Op absent code", [](TestableVm& v) { v.Op(7, {"A"}); }, "* Unknown : op = 7"},
    {"Op unknown-op row", [](TestableVm& v) { v.Op(-1, {"A", "B"}); }, "* Unknown : op = -1"},
    {"IF_LES integer", [](TestableVm& v) { v.IF_LES("T", 5); }, "*ERROR* Must implement  IF T < 5"},
    {"IF_LES text", [](TestableVm& v) { v.IF_LES("T", std::string_view("U")); },
     "*ERROR* Must implement  IF T < U"},
};

// The table is filled once before all cases; without Mnemo0_1 INCREMENT and ASSIGN print a
// "required" report instead of a row, as the sentinel-only test shows.
TEST_F(VmOpTable, EachCallWritesExactlyItsLine) {
  vmc.Mnemo0_1();
  for (const TableLineCase& c : kTableLineCases) {
    // The cases share one compiler and run in table order, so each case must print its line and
    // leave nothing for the next one.
    c.call(vmc);
    EXPECT_EQ(TakeOutput(), Line(c.expected)) << c.what;
  }
}

// One table row called by code: its arguments fill the template, and expected is the whole
// rendered line.
struct RowCase {
  int32_t op;
  std::vector<std::string> args;
  const char* expected;
};

// Every row that Mnemo0_1 appends, rendered once; catches a wrong code, template or order.
TEST_F(VmOpTable, EveryFilledRowRendersItsCodeAndTemplate) {
  // The blank after THEN in op 50 is part of that row's template and is compared as well.
  const RowCase rows[] = {
      {1, {"B"}, "          0001, B ; SETBIT B"},
      {2, {"B"}, "          0002, B ; CLEARBIT B"},
      {3, {"B", "C"}, "          0003, B, C ; COPYBIT B, C"},
      {50, {"B"}, "          0032, B ; IF B THEN "},
      {51, {"B"}, "          0033, B ; IF NOT B THEN"},
      {6, {"V"}, "          0006, V ; INC V"},
      {5, {"V", "W"}, "          0005, V, W ; MOVE V, W"},
      {4, {"V", "9"}, "          0004, V, 9 ; MOVE V, 9"},
      {60, {}, "          003c ; ELSE"},
      {61, {}, "          003d ; END IF"},
      {63, {"L"}, "          003f, L ; GOTO L"},
      {64, {"B"}, "          0040, B ; SkipIfBitSet B"},
      {65, {"B"}, "          0041, B ; SkipIfBitClear B"},
  };
  // Rows are taken one at a time so that a failure points at the single op code that rendered
  // wrong.
  vmc.Mnemo0_1();
  for (const RowCase& row : rows) {
    vmc.Op(row.op, row.args);
    EXPECT_EQ(TakeOutput(), Line(row.expected)) << "op " << row.op;
  }
}

// Without Mnemo0_1 the table holds only the rows present from construction, so each call reports
// the operation it could not find.
TEST_F(VmOpTable, SentinelOnlyTableReportsTheMissingOperation) {
  vmc.INCREMENT("Cnt");
  EXPECT_EQ(TakeOutput(), Line("Oops : INCREMENT required"));
  vmc.ASSIGN("X", 5);
  EXPECT_EQ(TakeOutput(), Line("Oops : SET_LITERAL_TO_VARIABLE required"));
  vmc.ASSIGN("X", std::string_view("005"));
  EXPECT_EQ(TakeOutput(), Line("Oops : SET_LITERAL_TO_VARIABLE required"));
  vmc.ASSIGN("X", std::string_view("Y"));
  EXPECT_EQ(TakeOutput(), Line("Oops : SET_VARIABLE_TO_VARIABLE required"));
  // The number test comes first, whatever the table holds.
  vmc.INCREMENT("12");
  EXPECT_EQ(TakeOutput(), Line("*ERROR* 12 is not a variable"));
  // The label row is present from construction.
  vmc.Op(-2, {"L9"});
  EXPECT_EQ(TakeOutput(), Line("          fffffffe, L9 ; L9:"));
}

TEST_F(VmOpTable, SearchFallsBackToTheUnknownOpRow) {
  vmc.Mnemo0_1();
  // FindOp returns a reference, and the unknown-op row found under -1 is the one every absent code
  // must land on.
  const VM_OP& fallback = vmc.FindOp(-1);
  EXPECT_EQ(fallback.OpCode(), -1);
  // The list covers gaps between the filled codes (0, 7, 62, 66), codes above and below them, and
  // both int32 limits.
  for (const int32_t absent : {0, 7, 62, 66, 1000, -3, INT32_MIN, INT32_MAX}) {
    // The address is compared rather than the code, so the search must return that very row and
    // not a copy.
    EXPECT_EQ(&vmc.FindOp(absent), &fallback) << absent;
    EXPECT_FALSE(vmc.RequestOP(absent)) << absent;
  }
  // The fallback row does not count as a requested op, even when asked for by its own code -1.
  EXPECT_FALSE(vmc.RequestOP(-1));
  // The label row -2 is present from construction, so it is found before any fill.
  EXPECT_TRUE(vmc.RequestOP(-2));
  // Every code that Mnemo0_1 fills is found under its own code and counts as requested.
  for (const int32_t present : {1, 2, 3, 4, 5, 6, 50, 51, 60, 61, 63, 64, 65}) {
    EXPECT_EQ(vmc.FindOp(present).OpCode(), present);
    EXPECT_TRUE(vmc.RequestOP(present)) << present;
  }
}

// Before any fill, the label row is the one row that RequestOP finds; -1 stays false here as well.
TEST_F(VmOpTable, RequestOnSentinelOnlyTableFindsOnlyTheLabelRow) {
  EXPECT_TRUE(vmc.RequestOP(-2));
  for (const int32_t op : {-1, 1, 4, 5, 6, 60}) EXPECT_FALSE(vmc.RequestOP(op)) << op;
}

// The same calls on a table filled once and on one filled twice.
void RenderSample(TestableVm& v) {
  // The sample mixes both ASSIGN forms, a filled row and the unknown code 7, so that a doubled or
  // reordered row would show in the text.
  v.INCREMENT("Cnt");
  v.ASSIGN("X", 5);
  v.ASSIGN("X", std::string_view("Y"));
  v.Op(60, {});
  v.Op(50, {"B"});
  v.Op(7, {});
}

// A second Mnemo0_1 must leave the rendering unchanged, and an absent code must still fall back to
// the -1 row.
TEST_F(VmOpTable, SecondFillChangesNoOutput) {
  vmc.Mnemo0_1();
  RenderSample(vmc);
  const std::string once = TakeOutput();

  // The second compiler writes to its own sink, so the two outputs can be compared whole.
  StringSink otherSink;
  LineWriter otherOut(otherSink);
  TestableVm twice(otherOut);
  twice.Mnemo0_1();
  twice.Mnemo0_1();
  RenderSample(twice);
  // The text of otherSink is read only after this explicit Flush.
  otherOut.Flush();

  // Without this check, two empty outputs would pass the comparison.
  EXPECT_FALSE(once.empty());
  EXPECT_EQ(otherSink.text, once);
  EXPECT_EQ(twice.FindOp(-7).OpCode(), -1);
}

TEST_F(VmOpTable, LabelColumnWithEmptyLabelStackShowsTheError) {
  vmc.Mnemo0_1();
  // With the flag set, the next rendered line takes the nested-if error prefix in place of the
  // ten-blank column.
  vmc.NeedsToPopLabel = true;
  vmc.INCREMENT("Cnt");
  EXPECT_FALSE(vmc.NeedsToPopLabel);
  // The flag is spent by one line: the next line is back in the blank column.
  vmc.Op(60, {});
  EXPECT_EQ(TakeOutput(), Line("*ERROR* nested if else endif: 0006, Cnt ; INC Cnt") +
                              Line("          003c ; ELSE"));

  // An unknown op code prints its report without consuming the flag.
  vmc.NeedsToPopLabel = true;
  // Op 7 prints its unknown report but leaves the flag set, so the following label row takes the
  // prefix.
  vmc.Op(7, {});
  EXPECT_TRUE(vmc.NeedsToPopLabel);
  vmc.Op(-2, {"L1"});
  EXPECT_EQ(TakeOutput(), Line("* Unknown : op = 7") +
                              Line("*ERROR* nested if else endif: fffffffe, L1 ; L1:"));
}

}  // namespace
