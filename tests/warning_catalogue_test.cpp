// Every warning of the catalogue, each on a small program that makes it: reported as a warning
// by default, an error under -Werror (exit 1), and gone under -Werror -Wno-NAME. A warning
// added to the catalogue without a row here fails the table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "io/diagnostic_rules.h"
#include "tests/test_support.h"

namespace {

const char* const kHeader =
    "Korvane0.1\n"
    "MICRO=Atmel AVR ATmega8 28-PDIP\n"
    "CYCLE=10000\n"
    "IO LIST\n"
    "    Xa at 2\n"
    "    Yb at 14\n"
    "END\n"
    "PROGRAM\n";

// One warning rule together with a program that triggers it and the exact lines it must produce.
struct Case {
  // The rule name as it appears in the -W, -Werror= and -Wno- flags and in the catalogue.
  std::string_view rule;
  std::string program;
  // The finding as -Werror reports it, from its file name to its rule.
  std::string finding;
  // What the run ends with once the warning is silenced: 1 where the program has an error
  // besides (a pin the chip lacks leaves its entry without an address).
  int silencedExit = 0;
  // The note that follows the finding, if it has one.
  std::string note = {};
};

// The compares other than EQU and the arithmetic exist only in 2.0 files.
const char* const kLd2Header =
    "Korvane2.0\n"
    "TARGET\n"
    "    CYCLE=10000\n"
    "    IO_LIST\n"
    "        INPUT Xa PortD:#0\n"
    "        OUTPUT Yb PortB:#0\n"
    "    END\n"
    "END\n"
    "PROGRAM\n";

// Cases are built anew on each call, and both tests read the same list.
std::vector<Case> Cases() {
  const std::string rung = "RUNG\n    CONTACTS Xa 0\n    COIL Yb 0 0 0\nEND\n";
  // The I/O list for cases that write their own first lines in place of kHeader, such as a wrong
  // chip or an unknown key line.
  const std::string io = "IO LIST\n    Xa at 2\n    Yb at 14\nEND\nPROGRAM\n";
  return {
      {"unknown-line", "Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nSPEED=9\n" + io + rung,
       "p.ld:3:1: error: unknown line ignored: \"SPEED=9\" [-Werror=unknown-line]"},
      {"unknown-chip", "Korvane0.1\nMICRO=Nonesuch 9000\n" + io + rung,
       "p.ld:2:7: error: unknown chip \"Nonesuch 9000\" (see --list-chips) [-Werror=unknown-chip]", 1},
      {"unknown-pin",
       "Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nIO LIST\n    Xa at 99\n    Yb at 14\nEND\nPROGRAM\n" + rung,
       "p.ld:4:11: error: pin 99 does not exist on Atmel AVR ATmega8 28-PDIP [-Werror=unknown-pin]", 1},
      {"duplicate-pin",
       "Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nIO LIST\n    Xa at 2\n    Yb at 2\nEND\nPROGRAM\n" + rung,
       "p.ld:5:11: error: pin 2 is given twice in the I/O list [-Werror=duplicate-pin]", 1},
      {"duplicate-io-name",
       "Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nIO LIST\n    Xa at 2\n    Yb at 14\n    Xa at 3\nEND\n"
       "PROGRAM\n" + rung,
       "p.ld:6:5: error: I/O name \"Xa\" is given twice; the first entry is used [-Werror=duplicate-io-name]"},
      {"invalid-utf8", std::string(kHeader) + "RUNG\n    COMMENT caf\xe9\n    CONTACTS Xa 0\n    COIL Yb 0 0 0\nEND\n",
       "p.ld:10:16: error: invalid UTF-8, read as U+FFFD [-Werror=invalid-utf8]"},
      {"unset-contact", std::string(kHeader) + "RUNG\n    CONTACTS Xc 0\n    COIL Yb 0 0 0\nEND\n",
       "p.ld:10:14: error: contact on \"Xc\", which no coil, input or move sets (did you mean \"Xa\"?) "
       "[-Werror=unset-contact]"},
      {"duplicate-coil", std::string(kHeader) + rung + rung,
       "p.ld:15:10: error: coil \"Yb\" is also driven in another rung; the later rung decides its value "
       "[-Werror=duplicate-coil]",
       0, "p.ld:11:10: note: first driven here"},
      {"duplicate-timer",
       std::string(kHeader) + "RUNG\n    CONTACTS Xa 0\n    TON Tn 20000\n    COIL Yb 0 0 0\nEND\n"
       "RUNG\n    CONTACTS Xa 1\n    TON Tn 20000\nEND\n",
       "p.ld:16:9: error: timer \"Tn\" is also used by another element; both write its count on every "
       "scan, so neither counts alone [-Werror=duplicate-timer]",
       0, "p.ld:11:9: note: also used here"},
      {"coil-on-input", std::string(kHeader) + "RUNG\n    CONTACTS Xa 0\n    COIL Xa 0 1 0\nEND\n" + rung,
       "p.ld:11:10: error: coil on \"Xa\", an input of the I/O list; the input overwrites it [-Werror=coil-on-input]",
       0, "p.ld:5:5: note: declared as an input here"},
      {"bit-and-variable",
       std::string(kHeader) + "RUNG\n    CONTACTS Xa 0\n    MOVE Rv 1\nEND\nRUNG\n    CONTACTS Rv 0\n"
       "    COIL Yb 0 0 0\nEND\n",
       "p.ld:14:14: error: \"Rv\" is used here as a bit and elsewhere as a variable; the two are not the same "
       "storage [-Werror=bit-and-variable]",
       0, "p.ld:11:10: note: used as a variable here"},
      {"divide-by-zero",
       std::string(kLd2Header) + "RUNG\n    CONTACTS Xa normal\n    MOD Vr Vr 0\nEND\nEND\n",
       "p.ld:12:15: error: MOD divides by 0, so \"Vr\" is never written [-Werror=divide-by-zero]"},
      {"constant-compare",
       std::string(kLd2Header) + "RUNG\n    LES 5 3\n    COIL Yb False False False\nEND\nEND\n",
       "p.ld:11:9: error: LES compares two numbers, 5 < 3, which is always false: no power passes "
       "[-Werror=constant-compare]"},
      {"counter-limit", std::string(kHeader) + "RUNG\n    CONTACTS Xa 0\n    CTC Cn 0\n    COIL Yb 0 0 0\nEND\n",
       "p.ld:11:12: error: counter limit 0 is below 1; \"Cn\" stays at 0 [-Werror=counter-limit]"},
      {"timer-delay", std::string(kHeader) + "RUNG\n    CONTACTS Xa 0\n    TON Tn 25000\n    COIL Yb 0 0 0\nEND\n",
       "p.ld:11:12: error: delay 25000 is not a multiple of the cycle time (10000); it is truncated to 20000 "
       "(2 cycles) [-Werror=timer-delay]"},
  };
}

// flags is taken by value, so putting --check first and the file name last leaves the caller's
// list untouched. The program runs from an in-memory file named p.ld, the name every finding
// starts with.
ToolRun Check(const std::string& program, std::vector<std::string> flags) {
  MemoryFileSystem files;
  files.files["p.ld"] = program;
  flags.insert(flags.begin(), "--check");
  flags.push_back("p.ld");
  return RunTool(flags, std::move(files));
}

// Each case is run three times: with no flags, with -Werror, and with -Werror plus the rule's own
// -Wno- flag.
TEST(WarningCatalogue, EveryWarningWarnsFailsUnderWerrorAndIsSilencedByItsName) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(c.rule));
    const std::string tag = " [-Werror=" + std::string(c.rule) + "]";
    // The string arithmetic below depends on this tag ending the finding, so the test stops if it
    // is missing.
    ASSERT_TRUE(c.finding.ends_with(tag));
    // ": error: " is nine characters, so reason starts just after it and still ends with the tag;
    // where is the file:line:column part.
    const std::string reason = c.finding.substr(c.finding.find(": error: ") + 9);
    const std::string where = c.finding.substr(0, c.finding.find(": error: "));

    const ToolRun warned = Check(c.program, {});
    // The warning form keeps the same location and text, says warning, and ends in [-Wrule] in
    // place of the -Werror tag.
    EXPECT_NE(warned.err.find(where + ": warning: " + reason.substr(0, reason.size() - tag.size()) +
                              " [-W" + std::string(c.rule) + "]\n"),
              std::string::npos)
        << warned.err;

    const ToolRun failed = Check(c.program, {"-Werror"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find(c.finding + "\n"), std::string::npos) << failed.err;
    if (!c.note.empty()) {
      EXPECT_NE(failed.err.find(c.note + "\n"), std::string::npos) << failed.err;
    }
    // A failing check prints nothing to standard output.
    EXPECT_EQ(failed.out, "");

    const ToolRun silenced = Check(c.program, {"-Werror", "-Wno-" + std::string(c.rule)});
    EXPECT_EQ(silenced.exitCode, c.silencedExit) << silenced.err;
    // With the rule's name followed by "]" absent, neither the -W nor the -Werror= tag of this
    // rule is printed.
    EXPECT_EQ(silenced.err.find(std::string(c.rule) + "]"), std::string::npos) << silenced.err;
    // An empty error stream is required only for cases with no other error; those with
    // silencedExit 1 still report their unaddressed pin.
    if (c.silencedExit == 0) {
      EXPECT_EQ(silenced.err, "");
    }
  }
}

// Coverage is checked both ways: each catalogue warning needs a case, and each case must name a
// catalogue warning.
TEST(WarningCatalogue, EveryWarningHasACase) {
  std::set<std::string_view> covered;
  for (const Case& c : Cases()) covered.insert(c.rule);
  for (const RuleInfo& info : AllRules()) {
    // Rules of any other severity are outside this table.
    if (info.severity != Diagnostic::Severity::kWarning) continue;
    EXPECT_TRUE(covered.contains(info.name))
        << "the warning -W" << info.name << " has no case in this table: add one";
  }
  for (std::string_view rule : covered) {
    const RuleInfo* info = FindRule(rule);
    // FindRule gives nullptr for a name it does not know, and ASSERT stops before that pointer is
    // dereferenced.
    ASSERT_NE(info, nullptr) << rule << " is in the table but not in the catalogue";
    EXPECT_EQ(info->severity, Diagnostic::Severity::kWarning) << rule;
  }
}

}  // namespace
