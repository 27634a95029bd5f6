// Compiler mode's findings as a user meets them: each mistake reported once where it is made,
// the options that choose which warnings count, colour, and the cross-reference's facts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/cross_reference.h"
#include "checks/name_uses.h"
#include "compiler/target_code.h"
#include "driver/options.h"
#include "tests/test_support.h"
#include "text/spelling.h"
#include "vm/vm_compiler.h"

namespace {

ToolRun Check(const std::string& program, std::vector<std::string> options = {},
              const std::string& name = "p.ld") {
  MemoryFileSystem files;
  files.files[name] = program;
  options.insert(options.begin(), "--check");
  options.push_back(name);
  return RunTool(options, std::move(files));
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

const char* const kDriveTwice =
    "Korvane0.1\nIO LIST\nXa at 10\nEND\nPROGRAM\nRUNG\nCONTACTS Xa 0\nCOIL Yb 0 0 0\nEND\n"
    "RUNG\nCONTACTS Xa 1\nCOIL Yb 0 0 0\nEND\n";

TEST(Spelling, ClosestKnownWord) {
  const std::initializer_list<std::string_view> keywords = {"CONTACTS", "COIL", "END", "OSR", "OSF"};
  struct Case {
    std::string_view word, closest;
  } cases[] = {
      {"CONTACT", "CONTACTS"}, {"coil", "COIL"},   {"end", "END"},   {"CIOL", "COIL"},
      {"CONTAXTS", "CONTACTS"}, {"OS", "OSR"},    {"X", ""},         {"COIL", ""},
      {"CONTACTSXYZ", ""},      {"AB", ""},        {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ClosestSpelling(c.word, keywords), c.closest) << c.word;
  const std::vector<std::string_view> names = {"Ymotor", "Xstart"};
  EXPECT_EQ(DidYouMean("Ymoter", names, 1), " (did you mean \"Ymotor\"?)");
  EXPECT_EQ(DidYouMean("Cstarts", names, 1), "");
}

// Usage errors exit with 2 and say what was meant; -w wins over -Werror, as with gcc.
TEST(CompilerOptions, UsageAndWarningOptions) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // a part of standard error; empty: nothing at all
  } cases[] = {
      {{"--werror", "p.ld"}, 2, "unknown option --werror (did you mean \"-Werror\"?)"},
      {{"--chek", "p.ld"}, 2, "(did you mean \"--check\"?)"},
      {{"--ld2", "out.ld2", "p.ld"}, 2, "--ld2=out.ld2"},
      {{"--ld2", "-"}, 2, "--ld2 needs a file name for standard input"},
      {{"--xref=a.xref", "p.ld", "q.ld"}, 2, "--xref=FILE takes one input only"},
      {{"--xref", "p.xref"}, 2, "--xref=p.xref"},
      // One output per stream: the cross-reference shares standard output with nothing.
      {{"--xref", "p.ld"}, 2, "--xref and the listing would both write standard output"},
      {{"--xref", "-o", "-", "p.ld"}, 2, "--xref and the listing would both write"},
      {{"--xref", "--diagram", "p.ld"}, 2, "--xref and --diagram would both write standard output"},
      {{"--xref", "-o", "p.lst", "p.ld"}, 0, "[-Wduplicate-coil]"},
      {{"--xref", "--diagram=p.txt", "p.ld"}, 0, "[-Wduplicate-coil]"},
      {{"--xref", "--html=p.html", "p.ld"}, 0, "[-Wduplicate-coil]"},
      {{"--color", "p.ld"}, 2, "option --color needs a value: --color=WHEN"},
      {{"--diagnostics-format=xml", "p.ld"}, 2, "takes text, json or sarif, not \"xml\""},
      {{"-Wno-duplicate-coils", "p.ld"}, 2, "(did you mean -Wno-duplicate-coil?)"},
      {{"-Wno-syntax", "p.ld"}, 2, "unknown warning option -Wno-syntax"},
      {{"--check", "-w", "-Werror", "p.ld"}, 0, ""},
      {{"--check", "-Werror", "p.ld"}, 1, "[-Werror=duplicate-coil]"},
      {{"--check", "-Werror", "-Wno-duplicate-coil", "p.ld"}, 0, ""},
      {{"--check", "-Wno-duplicate-coil", "-Wduplicate-coil", "p.ld"}, 0, "[-Wduplicate-coil]"},
      {{"--check", "-Wno-duplicate-coil", "-Wall", "p.ld"}, 0, "[-Wduplicate-coil]"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.files["p.ld"] = kDriveTwice;
    files.files["q.ld"] = kDriveTwice;
    const ToolRun run = RunTool(c.args, std::move(files));
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_EQ(run.exitCode, c.exitCode);
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
  }
  const ToolRun shortHelp = RunTool({"-h"}, {});
  EXPECT_EQ(shortHelp.exitCode, 0);
  EXPECT_EQ(shortHelp.out, HelpText());
}

// Colour on the severity and the caret only, and only where it is asked for: always, or auto
// on a terminal without NO_COLOR.
TEST(CompilerOptions, ColourOnlyWhereWanted) {
  struct Case {
    std::string color;
    bool terminal, noColor, colored;
  } cases[] = {
      {"--color=auto", true, false, true},    {"--color=auto", false, false, false},
      {"--color=auto", true, true, false},    {"--color=always", false, true, true},
      {"--color=never", true, false, false},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.files["p.ld"] = kDriveTwice;
    StringSink out, err;
    StringInput in;
    RunEnvironment env{files, out, err, in};
    env.errIsTerminal = c.terminal;
    env.noColor = c.noColor;
    EXPECT_EQ(::Run({"--check", c.color, "p.ld"}, env), 0);
    const std::string expected =
        c.colored ? "p.ld:12:6: \033[1;35mwarning:\033[0m coil \"Yb\" is also driven"
                  : "p.ld:12:6: warning: coil \"Yb\" is also driven";
    EXPECT_EQ(err.text.rfind(expected, 0), 0u) << c.color << " " << err.text;
    // A start and an end around each of: the warning, its caret, the note, its caret.
    EXPECT_EQ(Count(err.text, "\033["), c.colored ? 8u : 0u);
  }
}

// Every malformed line of a file is reported in one run, each once, and reading goes on.
TEST(CompilerReading, EveryMalformedLineOnce) {
  const ToolRun run = Check(
      "Korvane0.1\nCYCLE=ten\nIO LIST\nXa at five\nXb at 11\nEND\nPROGRAM\nRUNG\nCOIL Ya 0 0\n"
      "TON Tx 5ms\nCONTACTS Xb 0\nCOIL Yc 0 0 0\nEND\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(Count(run.err, ": error: "), 4u) << run.err;
  for (const char* line : {"p.ld:2:7:", "p.ld:4:7:", "p.ld:9:12:", "p.ld:10:8:"}) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
  }
}

// Lines between rungs: a stray block without a misspelt RUNG before it points at the END that
// closed the rung before; a misspelt RUNG followed by a real one is reported alone.
TEST(CompilerReading, LinesBetweenRungs) {
  const ToolRun stray = Check(
      "PROGRAM\nRUNG\nCONTACTS Xa 0\nEND\nCOIL Yb 0 0 0\nSERIES\nOPEN\nEND\nEND\nRUNG\nEND\n");
  EXPECT_EQ(stray.err,
            "p.ld:5:1: error: COIL outside a rung (a rung begins with a line RUNG)\n"
            "COIL Yb 0 0 0\n^\n"
            "p.ld:4:1: note: the rung before ended here\nEND\n^\n");
  const ToolRun held = Check("PROGRAM\nRung\nRUNG\nCONTACTS Xa 0\nEND\nfoo\n");
  EXPECT_EQ(held.err,
            "p.ld:2:1: error: unknown line \"Rung\" (did you mean \"RUNG\"?)\nRung\n^\n"
            "p.ld:6:1: error: unknown line \"foo\"\nfoo\n^\n");
}

// An I/O list without its END is reported where it opens when PROGRAM follows, and the
// program is still read.
TEST(CompilerReading, IoListNotClosedBeforeProgram) {
  const ToolRun run =
      Check("Korvane0.1\n  IO LIST\n    Xa at 10\nPROGRAM\nRUNG\nCONTACTS Xa 0\nCOIL Yb 0 0 0\nEND\n");
  EXPECT_EQ(run.err,
            "p.ld:2:3: error: IO LIST is not closed before PROGRAM\n  IO LIST\n  ^\n"
            "p.ld:4:1: note: PROGRAM starts here\nPROGRAM\n^\n");
}

// An END indented as an enclosing block closes that block in its author's mind: the block it
// actually closes is the one reported as lacking its END, at every depth of indentation. An
// END at a column no open block starts at says nothing, and the innermost block is reported.
TEST(CompilerReading, UnclosedBlockFoundByIndentation) {
  for (const size_t indent : {0, 254, 255, 256, 300, 4000}) {
    SCOPED_TRACE(indent);
    const std::string at(indent, ' ');
    const auto program = [&at](std::string_view endIndent) {
      return "PROGRAM\n" + at + "RUNG\n" + at + "  PARALLEL\n" + at + "    CONTACTS Xa 0\n" + at +
             "    CONTACTS Xb 0\n" + at + "  COIL Yc 0 0 0\n" + std::string(endIndent) + "END\n" + at +
             "RUNG\n" + at + "  CONTACTS Xa 0\n" + at + "  COIL Yd 0 0 0\n" + at + "END\nEND\n";
    };
    const std::string parallel = "p.ld:3:" + std::to_string(indent + 3) +
                                 ": error: PARALLEL is not closed before the next RUNG\n";
    const ToolRun asRung = Check(program(at));
    EXPECT_EQ(asRung.err.find(parallel), 0u) << asRung.err;
    const std::string astray(indent + 1, ' ');
    const ToolRun elsewhere = Check(program(astray));
    const std::string rung = "p.ld:2:" + std::to_string(indent + 1) +
                             ": error: RUNG is not closed before the next RUNG\n";
    EXPECT_EQ(elsewhere.err.find(rung), 0u) << elsewhere.err;
  }
}

// The 2.0 reader too reports a block that lacks its END where it opens, and starts the next
// rung at the RUNG line.
TEST(CompilerReading, Ld2RungInsideRung) {
  const ToolRun run = Check(
      "Korvane2.0\nPROGRAM\n  RUNG\n    PARALLEL\n      CONTACTS Xa normal\n    COIL Yb False False False\n"
      "  END\n  RUNG\n    CONTACTS Xa normal\n  END\nEND\n",
      {}, "p.ld2");
  EXPECT_EQ(run.err,
            "p.ld2:4:5: error: PARALLEL is not closed before the next RUNG\n    PARALLEL\n    ^\n"
            "p.ld2:8:3: note: the next RUNG starts here\n  RUNG\n  ^\n");
}

// What the console run reads by a guess is an error here: a flag token that is none of the
// accepted ones, and a file that ends inside a rung or block (reported where it opens).
// The console run keeps its reading and still writes its listing.
TEST(CompilerReading, GuessedReadingsAreErrors) {
  const std::string rung = "Korvane0.1\nPROGRAM\nRUNG\n";
  struct Case {
    std::string program, name, first;  // the first line of standard error
  } cases[] = {
      {rung + "CONTACTS Xstop NC\nCOIL Ya 0 0 0\nEND\n", "p.ld",
       "p.ld:4:16: error: CONTACTS flag \"NC\" is not a flag: write 0, 1, \"negated\" or \"normal\""},
      {rung + "CONTACTS Xa 0\nCOIL Ya 0 yes 0\nEND\n", "p.ld",
       "p.ld:5:11: error: COIL set-only flag \"yes\" is not a flag: write 0, 1, \"setOnly\" or \"False\""},
      {rung + "CONTACTS Xa 0\nCOIL Ya 0 0 0\n", "p.ld",
       "p.ld:3:1: error: RUNG is not closed by END before the end of the file"},
      {rung + "  PARALLEL\n    CONTACTS Xa 0\n    CONTACTS Xb 0\n  END\n  SERIES\n    COIL Ya 0 0 0\n", "p.ld",
       "p.ld:8:3: error: SERIES is not closed by END before the end of the file"},
      {"Korvane0.1\nIO LIST\n    Xa at 10\n", "p.ld",
       "p.ld:2:1: error: IO LIST is not closed by END before the end of the file"},
      {"Korvane2.0\nPROGRAM\n  RUNG\n    CONTACTS Xa normal\n    COIL Yb False False False\n", "p.ld2",
       "p.ld2:3:3: error: RUNG is not closed by END before the end of the file"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Check(c.program, {}, c.name);
    EXPECT_EQ(run.exitCode, 1) << c.program;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first) << run.err;
    EXPECT_EQ(Count(run.err, ": error: "), 1u) << run.err;
    if (c.name != "p.ld") continue;
    const ToolRun console = RunOnBlink(c.program);
    EXPECT_EQ(console.exitCode, 0) << console.out;
    EXPECT_TRUE(console.files.files.contains("Test.ld")) << c.program;
  }
}

// The counters, resets and timers of the 2.0 format: what the checks refuse and warn of, with
// the limits of a delay (2^31 - 1 cycles; one less for the retentive timer, which counts one
// past its period).
TEST(CompilerChecks, ResetsAndDelaysOfCountingElements) {
  const std::string head =
      "Korvane2.0\nTARGET\nCYCLE=10000\nIO_LIST\nEND\nEND\nPROGRAM\nRUNG\nCONTACTS Xa normal\n";
  struct Case {
    std::string lines;
    int exitCode;
    std::string first;  // the first line of standard error; empty: nothing to say
  } cases[] = {
      {"CTU Cparts 3\nRES cparts", 0, ""},
      {"TP Tq 5min\nRES TQ\nCTD Cd 4\nRES Cd\nTOF Toff 1h\nRES Toff", 0, ""},
      {"RES Cnone", 1, "p.ld2:10:5: error: RES \"Cnone\" names no timer or counter of the program"},
      {"RES Xa", 1, "p.ld2:10:5: error: RES \"Xa\" names no timer or counter of the program"},
      // 2^31 - 1 cycles of 10 ms, about 248.5 days.
      {"TON Tlong 21474836470ms", 0, ""},
      {"RTO Tlong T#248d", 0, ""},
      {"TON Tover 21474836480ms", 1,
       "p.ld2:10:11: error: delay 21474836480ms (21474836480000 microseconds) is 2147483648 "
       "cycles of 10000 microseconds; the 32-bit count of TON reaches a period of at most "
       "2147483647 cycles, so the delay would never pass"},
      {"RTO Tover 21474836470ms", 1,
       "p.ld2:10:11: error: delay 21474836470ms (21474836470000 microseconds) is 2147483647 "
       "cycles of 10000 microseconds; the 32-bit count of RTO reaches a period of at most "
       "2147483646 cycles, so the delay would never pass"},
      {"TP Tp 15ms", 0,
       "p.ld2:10:7: warning: delay 15ms (15000 microseconds) is not a multiple of the cycle time "
       "(10000); it is truncated to 10000 (1 cycle) [-Wtimer-delay]"},
      {"TON Tt T#2.5ms", 0,
       "p.ld2:10:8: warning: delay T#2.5ms (2500 microseconds) is shorter than one cycle (10000); "
       "it is truncated to 0 cycles, so the timer does not delay [-Wtimer-delay]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const ToolRun run = Check(head + c.lines + "\nCOIL Ya False False False\nEND\nEND\n", {}, "p.ld2");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first) << run.err;
  }
}

// The 0.1 format is as it was: the new elements and delays with units are refused, the
// elements naming the format that has them.
TEST(CompilerReading, ZeroOneFileRefusesWhatOnly2_0Has) {
  const std::string rung = "Korvane0.1\nPROGRAM\nRUNG\nCONTACTS Xa 0\n";
  const std::pair<std::string, std::string> cases[] = {
      {"CTU Cparts 5", "p.ld:5:1: error: CTU cannot be read from a 0.1 file; it exists only in the 2.0 format"},
      {"CTD Cleft 5", "p.ld:5:1: error: CTD cannot be read from a 0.1 file; it exists only in the 2.0 format"},
      {"RES Cparts", "p.ld:5:1: error: RES cannot be read from a 0.1 file; it exists only in the 2.0 format"},
      {"TP Tpulse 20000", "p.ld:5:1: error: TP cannot be read from a 0.1 file; it exists only in the 2.0 format"},
      {"TON Tdelay 500ms", "p.ld:5:12: error: delay must be a 32-bit decimal number, found \"500ms\""},
      {"TOF Toff T#1s", "p.ld:5:10: error: delay must be a 32-bit decimal number, found \"T#1s\""},
  };
  for (const auto& [line, first] : cases) {
    const ToolRun run = Check(rung + line + "\nCOIL Ya 0 0 0\nEND\n");
    EXPECT_EQ(run.exitCode, 1) << line;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), first);
    // The run without arguments reads such a line as it always has: it ignores an unknown
    // keyword and stops at a delay that is no number.
    const ToolRun console = RunOnBlink(rung + line + "\nCOIL Ya 0 0 0\nEND\n");
    if (line.starts_with("TO")) {
      EXPECT_NE(console.err.find("delay must be a 32-bit decimal number"), std::string::npos)
          << console.err;
    } else {
      EXPECT_EQ(console.exitCode, 0) << console.out;
      EXPECT_NE(console.out.find("Ignored : " + line), std::string::npos) << console.out;
    }
  }
}

// Warnings of the checks would be guesses about a program that was not read whole.
TEST(CompilerReading, NoCheckWarningsAfterAReadingError) {
  const ToolRun run = Check(std::string(kDriveTwice) + "RUNG\nCONTACT Xa 0\nEND\n");
  EXPECT_EQ(Count(run.err, ": error: "), 1u) << run.err;
  EXPECT_EQ(Count(run.err, ": warning: "), 0u) << run.err;
}

// A listing bound for standard output is written as it is made, so every error of the input
// must be known before its first byte: an error the name checks find in the last rung leaves
// standard output empty, and a good input's listing there is the one -o writes.
TEST(CompilerOutput, ListingOnStandardOutputOnlyForAnInputWithoutErrors) {
  std::string rungs;
  for (int i = 0; i < 300; ++i) rungs += "RUNG\nCONTACTS Xa 0\nTON Tt" + std::to_string(i) + " 1000\nCOIL Yb 0 0 0\nEND\n";
  const std::string head = "Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nIO LIST\nXa at 4\nYb at 15\nEND\nPROGRAM\n";
  struct Case {
    std::string lastRung;
    std::string error;  // part of standard error; empty: the input is good
  } cases[] = {
      {"RUNG\nCONTACTS Xa 0\nCOIL $mcr 0 0 0\nEND\n", "bit name \"$mcr\" begins with \"$\""},
      {"RUNG\nCONTACTS Xa 0\nMOVE $v 1\nEND\n", "variable name \"$v\" begins with \"$\""},
      {"RUNG\nCONTACTS Xa 0\nCTC 5 3\nEND\n", "needs a variable name, found the number 5"},
      {"RUNG\nCONTACTS Xa 0\nCOIL Yb 0 0 0\nEND\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastRung);
    MemoryFileSystem files;
    files.files["p.ld"] = head + rungs + c.lastRung;
    const ToolRun toStdout = RunTool({"p.ld"}, files);
    if (!c.error.empty()) {
      EXPECT_EQ(toStdout.exitCode, 1);
      EXPECT_EQ(toStdout.out, "");
      EXPECT_NE(toStdout.err.find(c.error), std::string::npos) << toStdout.err;
      continue;
    }
    ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
    const ToolRun toFile = RunTool({"-o", "p.lst", "p.ld"}, files);
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_GT(toStdout.out.size(), 10000u);
    EXPECT_EQ(toStdout.out, toFile.files.files.at("p.lst"));
  }
}

// The cross-reference's facts, for the renderers: every kind of name, letter case ignored,
// numbers left out, lines once each and in order.
TEST(CrossReference, KindsAddressesAndLines) {
  LoadedProject p;
  ASSERT_TRUE(p.Load(
      "Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nIO LIST\nXgo at 4\nYlamp at 15\nRflag at 16\nEND\n"
      "PROGRAM\nRUNG\nCONTACTS Xgo 0\nCONTACTS xgo 1\nCOIL Rrun 0 1 0\nEND\nRUNG\nCONTACTS RRUN 0\n"
      "TON Tdelay 20000\nCOIL Ylamp 0 0 0\nCOIL Rflag 0 0 1\nEND\nRUNG\nCONTACTS Rrun 0\nOSR\n"
      "CTC Ccount 5\nMOVE Vtotal Ccount\nEQU Vtotal 7\nMOVE Vtotal 0\nEND\n"));
  p.plc.TimeTimersBy(p.plc.FileCycleTime());
  StringSink listing;
  LineWriter out(listing);
  VM_COMPILER vmc(out, p.plc.Names());
  vmc.Reset();
  CompileTargetCode(vmc, p.plc, {});
  struct Expected {
    std::string name;
    NameKind kind;
    std::string address;
    int64_t declared;
    std::vector<int64_t> read, written;
  } expected[] = {
      {"Ccount", NameKind::kCounter, "", 0, {24}, {23}},
      {"Rflag", NameKind::kRelay, "PortB:#2", 6, {}, {18}},
      {"Rrun", NameKind::kInternalBit, "$Bits0:#0", 0, {15, 21}, {12}},
      {"Tdelay", NameKind::kTimer, "", 0, {}, {16}},
      {"Vtotal", NameKind::kVariable, "", 0, {25}, {24, 26}},
      {"Xgo", NameKind::kInput, "PortD:#2", 4, {10, 11}, {}},
      {"Ylamp", NameKind::kOutput, "PortB:#1", 5, {}, {17}},
  };
  // The names number the project's own symbols while they live: the names walked again
  // afterwards (as the simulator's page does) give the same facts.
  for (int walk = 1; walk <= 2; ++walk) {
    SCOPED_TRACE("walk " + std::to_string(walk));
    const CrossReference xref = BuildCrossReference(ProgramNames(p.plc), vmc);
    ASSERT_EQ(xref.entries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
      const CrossReferenceEntry& entry = xref.entries[i];
      SCOPED_TRACE(expected[i].name);
      EXPECT_EQ(entry.name, expected[i].name);
      EXPECT_EQ(NameKindText(entry.kind), NameKindText(expected[i].kind));
      EXPECT_EQ(entry.address, expected[i].address);
      EXPECT_EQ(entry.declaredAt, expected[i].declared);
      EXPECT_EQ(entry.readAt, expected[i].read);
      EXPECT_EQ(entry.writtenAt, expected[i].written);
    }
  }
  const ProgramNames names(p.plc);
  ASSERT_NE(names.Find("VTOTAL"), nullptr);
  EXPECT_EQ(names.Find("VTOTAL")->spelling, "Vtotal");
  EXPECT_EQ(names.Find("vtotal")->uses.size(), 3u);  // two moves' destination, a compare
  EXPECT_EQ(names.Find("Vnone"), nullptr);
}

}  // namespace
