// The compares GRT, GEQ, LES, LEQ, NEQ and the arithmetic ADD, SUB, MUL, DIV, MOD of 2.0 files:
// read and written back exactly, refused in 0.1 files, and what their code computes on the
// machine at the edges of the 32-bit range.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "elements/arithmetic.h"
#include "elements/compare.h"
#include "elements/lists.h"
#include "io/line_writer.h"
#include "sim/sim_run.h"
#include "tests/listing_machine.h"
#include "tests/listing_source.h"
#include "tests/test_support.h"

namespace {

const std::string kHeader =
    "Korvane2.0\n"
    "TARGET\n"
    "    CYCLE=10000\n"
    "    IO_LIST\n"
    "        INPUT Xgo PortD:#0\n"
    "        OUTPUT Ypass PortB:#0\n"
    "    END\n"
    "END\n"
    "PROGRAM\n";

std::string Program(const std::string& rungs) { return kHeader + rungs + "END\n"; }

// The first element of the first rung of a 2.0 program.
const ELEM& FirstElement(const LoadedProject& p) {
  return *static_cast<const ELEM_LIST&>(*p.plc.Program().items[0]).items[0];
}

std::string Written(const ELEM& element) {
  StringSink sink;
  LineWriter out(sink, LineWriter::LineEnd::kLf);
  element.WriteToTextStream(out, "");
  out.Flush();
  return sink.text;
}

TEST(ComparesArithmetic, EachLineIsReadIntoItsKindAndWrittenBackAsItWas) {
  struct Case {
    std::string line;
    Kind kind;
    std::string dest, op1, op2;  // dest empty for a compare
  };
  const Case cases[] = {
      {"GRT Va 10", Kind::kGrt, "", "Va", "10"},
      {"GEQ -2147483648 Vb", Kind::kGeq, "", "-2147483648", "Vb"},
      {"LES Va Vb", Kind::kLes, "", "Va", "Vb"},
      {"LEQ Va 2147483647", Kind::kLeq, "", "Va", "2147483647"},
      {"NEQ Va 0", Kind::kNeq, "", "Va", "0"},
      {"ADD Vsum Va 1", Kind::kAdd, "Vsum", "Va", "1"},
      {"SUB Vd 5 Vb", Kind::kSub, "Vd", "5", "Vb"},
      {"MUL Vp Va Va", Kind::kMul, "Vp", "Va", "Va"},
      {"DIV Vq Va -3", Kind::kDiv, "Vq", "Va", "-3"},
      {"MOD Vr Va 7", Kind::kMod, "Vr", "Va", "7"},
      // The last text keeps the white space of its own, as MOVE's and EQU's do.
      {"NEQ a b\t", Kind::kNeq, "", "a", "b\t"},
      {"ADD d a b\t", Kind::kAdd, "d", "a", "b\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LoadedProject p;
    ASSERT_TRUE(p.Load2_0("Korvane2.0\nPROGRAM\nRUNG\n" + c.line + "\nEND\nEND\n"));
    ASSERT_TRUE(p.plc.Diagnostics().empty()) << p.plc.Diagnostics().front().reason;
    const ELEM& element = FirstElement(p);
    ASSERT_EQ(element.kind(), c.kind);
    EXPECT_EQ(element.Marker(), c.line.substr(0, 3));
    if (c.dest.empty()) {
      const auto& compare = static_cast<const ELEM_COMPARE&>(element);
      EXPECT_EQ(compare.Op1(), c.op1);
      EXPECT_EQ(compare.Op2(), c.op2);
    } else {
      const auto& math = static_cast<const ELEM_MATH&>(element);
      EXPECT_EQ(math.Dest(), c.dest);
      EXPECT_EQ(math.Op1(), c.op1);
      EXPECT_EQ(math.Op2(), c.op2);
    }
    EXPECT_EQ(Written(element), " " + c.line + "\n");  // an element line has one extra blank
  }
}

TEST(ComparesArithmetic, MalformedLinesAreErrorsThatSayWhatIsMissing) {
  const std::pair<std::string, std::string> cases[] = {
      {"GRT Va", "expected the second operand of GRT"},
      {"ADD Vsum Va", "expected the second operand of ADD"},
      {"MUL Vp", "expected the first operand of MUL"},
      {"DIV", "expected the destination of DIV"},
      {"LEQ a b c", "unexpected text after the fields of LEQ: \"c\""},
      {"MOD r a b c", "unexpected text after the fields of MOD: \"c\""},
      // A misspelt keyword is offered the 2.0 file's own keywords.
      {"GTR Va 5", "unknown element \"GTR\" (did you mean \"GRT\"?)"},
      {"ADDD Va Va 1", "unknown element \"ADDD\" (did you mean \"ADD\"?)"},
  };
  for (const auto& [line, reason] : cases) {
    SCOPED_TRACE(line);
    MemoryFileSystem files;
    files.files["p.ld2"] = Program("RUNG\n" + line + "\nEND\n");
    const ToolRun run = RunTool({"--check", "p.ld2"}, std::move(files));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("p.ld2:11:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
  }
}

TEST(ComparesArithmetic, A01FileWithANewKeywordIsRefusedNamingThe20Format) {
  for (const std::string line : {"GRT Va 1", "GEQ Va 1", "LES Va 1", "LEQ Va 1", "NEQ Va 1",
                                 "ADD Va Va 1", "SUB Va Va 1", "MUL Va Va 1", "DIV Va Va 1",
                                 "MOD Va Va 1"}) {
    SCOPED_TRACE(line);
    MemoryFileSystem files;
    files.files["p.ld"] = "Korvane0.1\nPROGRAM\nRUNG\n    CONTACTS Xa 0\n    " + line + "\nEND\n";
    const ToolRun run = RunTool({"-o", "p.lst", "p.ld"}, std::move(files));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("p.ld:5:5: error: " + line.substr(0, 3) +
                           " cannot be read from a 0.1 file; it exists only in the 2.0 format"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(run.files.files.contains("p.lst"));
  }
}

// One powered scan of `MOVE Vd <before>` then `<OP> Vd a b` on the machine: Vd afterwards.
int32_t AfterOneScan(const std::string& operation, const std::string& before) {
  ListingMachine machine(ListingOf(
      Program("RUNG\n    MOVE Vd " + before + "\n    " + operation + "\nEND\n"), ParallelBlocks::AsOr));
  machine.RunScan();
  return machine.Variable("Vd");
}

TEST(ComparesArithmetic, ArithmeticWrapsTruncatesAndLeavesTheDestinationOnADivisionBy0) {
  struct Case {
    std::string operation;
    int32_t expected;  // Vd starts at 99
  };
  const Case cases[] = {
      {"ADD Vd 2147483647 1", INT32_MIN},
      {"ADD Vd -2147483648 -1", INT32_MAX},
      {"ADD Vd Vd 1", 100},  // the destination read as an operand
      {"SUB Vd -2147483648 1", INT32_MAX},
      {"SUB Vd 0 -2147483648", INT32_MIN},
      {"SUB Vd 3 10", -7},
      {"MUL Vd 65536 65536", 0},
      {"MUL Vd 46341 46341", -2147479015},  // 2147488281 wraps
      {"MUL Vd -2147483648 -1", INT32_MIN},
      {"MUL Vd -6 7", -42},
      {"DIV Vd 7 2", 3},
      {"DIV Vd -7 2", -3},  // toward zero, not down
      {"DIV Vd 7 -2", -3},
      {"DIV Vd -7 -2", 3},
      {"DIV Vd -2147483648 -1", INT32_MIN},
      {"DIV Vd 5 0", 99},
      {"DIV Vd 0 0", 99},
      {"MOD Vd 7 3", 1},
      {"MOD Vd -7 3", -1},  // the dividend's sign
      {"MOD Vd 7 -3", 1},
      {"MOD Vd -7 -3", -1},
      {"MOD Vd -2147483648 -1", 0},
      {"MOD Vd 2147483647 0", 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(AfterOneScan(c.operation, "99"), c.expected);
  }
}

TEST(ComparesArithmetic, WithoutPowerNothingIsStoredAndThePowerPassesOnUnchanged) {
  const std::pair<std::string, int32_t> operations[] = {
      {"ADD", 16}, {"SUB", 8}, {"MUL", 48}, {"DIV", 3}, {"MOD", 0}};
  for (const auto& [operation, powered] : operations) {
    SCOPED_TRACE(operation);
    ListingMachine machine(ListingOf(
        Program("RUNG\n    MOVE Vd 5\nEND\nRUNG\n    CONTACTS Xgo normal\n    " + operation +
                " Vd 12 4\n    COIL Ypass False False False\nEND\n"),
        ParallelBlocks::AsOr));
    machine.RunScan();
    EXPECT_EQ(machine.Variable("Vd"), 5);
    EXPECT_FALSE(machine.Bit("Ypass"));
    machine.SetBit("Xgo", true);
    machine.RunScan();
    EXPECT_EQ(machine.Variable("Vd"), powered);
    EXPECT_TRUE(machine.Bit("Ypass"));
  }
}

// Whether power passes `compare` on a powered rung, and whether it does on an unpowered one.
std::pair<bool, bool> Passes(const std::string& compare) {
  ListingMachine machine(ListingOf(
      Program("RUNG\n    MOVE Vmin -2147483648\n    MOVE Vmax 2147483647\nEND\n"
              "RUNG\n    CONTACTS Xgo normal\n    " + compare + "\n    COIL Ypass False False False\nEND\n"),
      ParallelBlocks::AsOr));
  machine.RunScan();
  const bool unpowered = machine.Bit("Ypass");
  machine.SetBit("Xgo", true);
  machine.RunScan();
  return {machine.Bit("Ypass"), unpowered};
}

TEST(ComparesArithmetic, ComparesAreSigned32BitAndExactAtTheEndsOfTheRange) {
  const std::pair<std::string, bool> cases[] = {
      {"GRT 3 2", true},       {"GRT 2 2", false},      {"GRT -3 2", false},
      {"GEQ 2 2", true},       {"GEQ 1 2", false},      {"LES -1 0", true},
      {"LES 0 0", false},      {"LEQ 0 0", true},       {"LEQ 1 0", false},
      {"NEQ 1 0", true},       {"NEQ -5 -5", false},    {"EQU -5 -5", true},
      // A - B would overflow 32 bits here; the compare still sees the true order.
      {"GRT Vmax Vmin", true}, {"LES Vmax Vmin", false}, {"GRT Vmin Vmax", false},
      {"LES Vmin Vmax", true}, {"GEQ Vmax -1", true},    {"LEQ Vmin 1", true},
      {"NEQ Vmin Vmax", true},
  };
  for (const auto& [compare, expected] : cases) {
    SCOPED_TRACE(compare);
    const auto [powered, unpowered] = Passes(compare);
    EXPECT_EQ(powered, expected);
    EXPECT_FALSE(unpowered);
  }
}

ToolRun CheckProgram(const std::string& rungs, std::vector<std::string> args = {"--check"}) {
  MemoryFileSystem files;
  files.files["p.ld2"] = Program(rungs);
  args.push_back("p.ld2");
  return RunTool(args, std::move(files));
}

// Operands the machine could not load are errors before any listing is written: the
// listing would otherwise be written, and only refused when it runs.
TEST(ComparesArithmetic, OperandsTheMachineCannotTakeAreErrorsAndNoListingIsWritten) {
  const std::pair<std::string, std::string> cases[] = {
      {"ADD 5 Va 1", "11:9: error: ADD needs a variable as destination, found the number \"5\""},
      {"MOD  Va 1", "11:9: error: MOD needs a variable as destination, found nothing"},
      {"MUL 1e3 Va 1",
       "11:9: error: MUL needs a variable as destination, found \"1e3\", which begins as a "
       "number and so cannot name one"},
      {"SUB Vd 99999999999 1",
       "11:12: error: SUB first operand \"99999999999\" is neither a 32-bit number nor a "
       "variable's name, which cannot begin as a number"},
      {"DIV Vd Va ", "11:15: error: DIV needs a variable or a number as its second operand, found nothing"},
      {"GRT  5", "11:9: error: GRT needs a variable or a number as its first operand, found nothing"},
      {"NEQ Va -0x10",
       "11:12: error: NEQ second operand \"-0x10\" is neither a 32-bit number nor a variable's "
       "name, which cannot begin as a number"},
      // EQU and MOVE, of 0.1 files too, are held to the same.
      {"EQU 1e3 Va",
       "11:9: error: EQU first operand \"1e3\" is neither a 32-bit number nor a variable's name, "
       "which cannot begin as a number"},
      {"MOVE Va ", "11:13: error: MOVE needs a variable or a number as its source, found nothing"},
  };
  for (const auto& [line, error] : cases) {
    SCOPED_TRACE(line);
    const ToolRun run = CheckProgram("RUNG\n    " + line + "\nEND\n", {"-o", "p.lst"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("p.ld2:" + error + "\n"), std::string::npos) << run.err;
    EXPECT_FALSE(run.files.files.contains("p.lst"));
  }
  // Numbers in every form the number rule allows, and names, are taken.
  const ToolRun fine = CheckProgram(
      "RUNG\n    ADD Vd +7 -2147483648\n    GEQ Vd\t 2147483647\n    MOVE Ve Vd\nEND\n");
  EXPECT_EQ(fine.exitCode, 0) << fine.err;
}

TEST(ComparesArithmetic, OnlyConstantOutcomesAreWarnedAbout) {
  // A variable on either side, or a divisor other than the number 0, is not warned about.
  const ToolRun quiet = CheckProgram(
      "RUNG\n    GRT Va 0\n    LES 0 Va\n    DIV Vq Va Vb\n    MOD Vr Va -1\n"
      "    ADD Vs Va 0\n    COIL Ypass False False False\nEND\n");
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.err, "");
  const ToolRun warned = CheckProgram(
      "RUNG\n    GEQ -2147483648 2147483647\n    DIV Vq Va 0\n"
      "    COIL Ypass False False False\nEND\n");
  EXPECT_EQ(warned.exitCode, 0);
  EXPECT_NE(warned.err.find("p.ld2:11:9: warning: GEQ compares two numbers, -2147483648 >= "
                            "2147483647, which is always false: no power passes"),
            std::string::npos)
      << warned.err;
  EXPECT_NE(warned.err.find("p.ld2:12:15: warning: DIV divides by 0, so \"Vq\" is never written"),
            std::string::npos)
      << warned.err;
}

TEST(ComparesArithmetic, TheCrossReferenceHasTheDestinationWrittenAndTheOperandsRead) {
  const ToolRun run = CheckProgram(
      "RUNG\n    GRT Vlevel Vlimit\n    SUB Vlevel Vlevel Vstep\n    COIL Ypass False False False\nEND\n",
      {"--check", "--xref"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "NAME    KIND      ADDRESS   DECLARED  READ   WRITTEN\n"
            "Vlevel  variable  -         -         11 12  12\n"
            "Vlimit  variable  -         -         11     -\n"
            "Vstep   variable  -         -         12     -\n"
            "Xgo     input     PortD:#0  5         -      -\n"
            "Ypass   output    PortB:#0  6         -      13\n");
}

// The simulator's page draws each element in its own box, named by its keyword, and records
// the destination of an arithmetic element as a variable, to be shown under its box.
TEST(ComparesArithmetic, TheSimulationPageNamesEachElementAndShowsTheDestinationsValue) {
  MemoryFileSystem files;
  files.files["m.ld2"] = Program(
      "RUNG\n    ADD Vsum Vsum 2\n    GEQ Vsum 6\n    COIL Ypass False False False\nEND\n");
  files.files["m.stim"] = "2 expect Vsum=6 Ypass=1\n";
  const ToolRun run = RunTool({"--html=m.html", "m.ld2", "m.stim"}, std::move(files), RunSimulator);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string& page = run.files.files.at("m.html");
  // The rung's description: each box with its label, its words and its own kind, from which
  // the page's script makes <g class="el arithmetic" id="r1e0" data-glyph="add" ...>.
  // An arithmetic box holds a line for the destination's value (the entry's last 1).
  EXPECT_NE(page.find("[\"arithmetic\",\"arithmetic\",\"\",\"\",1]"), std::string::npos);
  EXPECT_NE(page.find(",0,2,\"Vsum := Vsum + 2\",0,\"ADD\",18,\"add\"],["), std::string::npos) << page;
  EXPECT_NE(page.find(",2,3,\"Vsum >= 6\",0,\"GEQ\",18,\"geq\"],["), std::string::npos) << page;

  // "rungs": per element the signal of its power, then of its value: ADD's is a variable.
  const size_t kindsAt = page.find("\"kinds\":\"");
  const size_t rungsAt = page.find("\"rungs\":[[");
  ASSERT_NE(kindsAt, std::string::npos);
  ASSERT_NE(rungsAt, std::string::npos);
  const std::string kinds = page.substr(kindsAt + 9, page.find('"', kindsAt + 9) - kindsAt - 9);
  std::vector<int> signals;
  std::istringstream numbers(page.substr(rungsAt + 10, page.find(']', rungsAt) - rungsAt - 10));
  for (std::string number; std::getline(numbers, number, ',');) signals.push_back(std::stoi(number));
  ASSERT_EQ(signals.size(), 6u);  // ADD, GEQ, COIL
  ASSERT_GE(signals[1], 0);
  EXPECT_EQ(kinds.at(static_cast<size_t>(signals[1])), 'v');
  EXPECT_EQ(signals[3], -1);  // a compare shows only its power
  EXPECT_EQ(kinds.at(static_cast<size_t>(signals[5])), 'b');
}

}  // namespace
