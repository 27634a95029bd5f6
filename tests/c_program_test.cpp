// The C output, built by real compilers: random programs' C, compiled on the host, leaves
// every bit and variable as the machine does, scan by scan (whole or cut into small parts);
// the host program of KORVANE_HOST_MAIN runs blink as korvane-sim does and refuses bad lines;
// the file builds without a warning under strict gcc and under avr-gcc.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "emitc/c_program.h"
#include "io/line_writer.h"
#include "listing_source.h"
#include "machine/listing.h"
#include "machine/machine.h"
#include "random_ladder.h"
#include "random_listing.h"
#include "test_support.h"
#include "vm/instruction_set.h"

namespace {

namespace fs = std::filesystem;

const char* const kStrict = "-std=c99 -pedantic -Wall -Wextra -Werror";

// A scratch folder of its own, removed with everything in it.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "korvane-c-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Command {
  int status = -1;  // the exit status, or -1 when the command did not exit
  std::string out;
  std::string err;
};

// Runs `command` by the shell with `input` on its standard input.
Command RunCommand(const Scratch& scratch, const std::string& command, const std::string& input = "") {
  WriteFile(scratch / "stdin", input);
  const std::string full = command + " <" + scratch / "stdin" + " >" + scratch / "stdout" +
                           " 2>" + scratch / "stderr";
  const int raw = std::system(full.c_str());
  Command result;
  if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  result.out = ReadFile(scratch / "stdout");
  result.err = ReadFile(scratch / "stderr");
  return result;
}

std::string CText(const Listing& listing, uint32_t partInstructions = 4000) {
  TextBlocks text;
  {
    LineWriter writer(text, LineWriter::LineEnd::kLf);
    CProgramOptions options;
    options.programName = "test.ld";
    options.cycleMicroseconds = 1000;
    options.partInstructions = partInstructions;
    WriteCProgram(listing, options, writer);
  }
  return text.Joined();
}

// Sets the bits each input line names ('-' leaves one), scans, and prints every bit and
// variable; "stopped" when the watchdog stops the scan.
const char* const kStateHarness = R"C(#include "program.c"
#include <stdio.h>
void korvane_read_inputs(struct korvane_state *state) { (void)state; }
void korvane_write_outputs(const struct korvane_state *state) { (void)state; }
void korvane_wait_cycle(void) {}
int main(void)
{
  static struct korvane_state state;
  static char line[1 << 16];
  unsigned long i;
  korvane_power_up(&state);
  while (fgets(line, sizeof line, stdin) != NULL) {
    for (i = 0; i != KORVANE_BITS; ++i) {
      if (line[i] != '-') state.bits[i] = (unsigned char)(line[i] - '0');
    }
    if (korvane_scan(&state) != 0) {
      puts("stopped");
      return 0;
    }
    for (i = 0; i != KORVANE_BITS; ++i) putchar('0' + state.bits[i]);
    for (i = 0; i != KORVANE_VARIABLES; ++i) printf(" %ld", (long)state.variables[i]);
    putchar('\n');
  }
  return 0;
}
)C";

// The harness's input for `scans` scans of random values of the bits `listing` never writes,
// and what the machine prints for it.
struct Expected {
  std::string input;
  std::string output;
};

Expected RunOnMachine(const Listing& listing, uint64_t seed, int scans) {
  Machine machine(listing);
  SplitMix64 random(seed);
  Expected expected;
  for (int scan = 0; scan < scans; ++scan) {
    std::string line(listing.BitSlots(), '-');
    for (uint32_t slot = std::size(kSystemBits); slot < listing.BitSlots(); ++slot) {
      if (listing.Writes(slot) || !random.Percent(40)) continue;
      const bool value = random.Percent(50);
      line[slot] = value ? '1' : '0';
      machine.SetBit(slot, value);
    }
    expected.input += line + "\n";
    try {
      machine.Scan();
    } catch (const MachineFault&) {
      expected.output += "stopped\n";
      return expected;
    }
    for (uint32_t slot = 0; slot < listing.BitSlots(); ++slot) {
      expected.output += machine.Bit(slot) ? '1' : '0';
    }
    for (uint32_t slot = 0; slot < listing.VariableSlots(); ++slot) {
      expected.output += " " + std::to_string(machine.Variable(slot));
    }
    expected.output += "\n";
  }
  return expected;
}

// Builds `listing`'s C with the state harness and compares it with the machine; "" when they
// agree.
std::string Disagreement(const Scratch& scratch, const Listing& listing, uint64_t seed,
                         uint32_t partInstructions) {
  WriteFile(scratch / "program.c", CText(listing, partInstructions));
  WriteFile(scratch / "harness.c", kStateHarness);
  const Command build = RunCommand(scratch, std::string("cc -O1 ") + kStrict + " -o " +
                                                scratch / "harness" + " " + scratch / "harness.c");
  if (build.status != 0) return "did not build:\n" + build.err;
  const Expected expected = RunOnMachine(listing, seed, 60);
  const Command run = RunCommand(scratch, scratch / "harness", expected.input);
  if (run.status != 0) return "the harness failed: " + run.err;
  if (run.out != expected.output) return "C:\n" + run.out + "machine:\n" + expected.output;
  return "";
}

TEST(CProgram, RandomProgramsAgreeWithTheMachineScanByScan) {
  Scratch scratch;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    const std::string listingText =
        ListingOf(RandomMachineProgram(seed, seed % 2 == 0), ParallelBlocks::AsOr);
    const Listing listing = Listing::Decode(listingText);
    // Every other program cut into parts of a few instructions, where the cuts are many.
    const uint32_t parts = seed % 2 == 0 ? 4000 : 1 + static_cast<uint32_t>(seed % 9);
    EXPECT_EQ(Disagreement(scratch, listing, seed, parts), "") << "seed " << seed << "\n"
                                                               << listingText;
  }
}

// Listings written by hand hold what the compiler's do not (every condition, the arithmetic,
// skips at the end): forward jumps only, so no scan comes near the watchdog.
TEST(CProgram, RandomListingsAgreeWithTheMachineScanByScan) {
  Scratch scratch;
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    const std::string text = RandomListing(seed, 10 + static_cast<int>(seed * 7 % 80), false);
    const Listing listing = Listing::Decode(text);
    EXPECT_EQ(Disagreement(scratch, listing, seed, 1 + static_cast<uint32_t>(seed % 20)), "")
        << "seed " << seed << "\n" << text;
  }
}

TEST(CProgram, LoopsAndTheWatchdogByHand) {
  const std::string table =
      "\n;=== Bits Table ===\n; $carry = vmStatus:#Carry\n; $zero = vmStatus:#Zero\n"
      "; $negative = vmStatus:#Neg\n; a = $Bits0:#0\n";
  Scratch scratch;
  // Counts to 5 by a backward jump, with arithmetic that wraps and divides by -1 and 0.
  const Listing counting = Listing::Decode(
      "vmClear n ; \nAgain: vmInc n ; \nvmLoadA n ; \nvmLoadB 5 ; \nvmSub  ; \n"
      "vmSkipIfFlagSet GE ; \nvmGoto Again ; \n"
      "vmLoadA -2147483648 ; \nvmLoadB -1 ; \nvmDivR  ; \nvmStoreR q ; \nvmMulR  ; \n"
      "vmStoreR m ; \nvmLoadB 0 ; \nvmModR  ; \nvmStoreR kept ; \nvmSkipIfBitSet $Bits0:#0 ; \n" +
      table);
  EXPECT_EQ(Disagreement(scratch, counting, 7, 4000), "");
  // A loop that never ends is stopped.
  WriteFile(scratch / "program.c", CText(Listing::Decode("Forever: vmGoto Forever ; \n" + table)));
  WriteFile(scratch / "harness.c", kStateHarness);
  ASSERT_EQ(RunCommand(scratch, std::string("cc ") + kStrict + " -o " + scratch / "harness " +
                                    scratch / "harness.c").status,
            0);
  EXPECT_EQ(RunCommand(scratch, scratch / "harness", "-\n").out, "stopped\n");
}

// The C of blink through korvane-compile --emit-c, as a user gets it.
std::string BlinkC() {
  MemoryFileSystem files;
  files.files["blink.ld"] = SourceFile("examples/blink.ld");
  const ToolRun run = RunTool({"--emit-c=blink.c", "blink.ld"}, std::move(files));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // An output besides the listing, which still goes to standard output.
  EXPECT_NE(run.out.find(";=== Bits Table ==="), std::string::npos);
  const auto c = run.files.files.find("blink.c");
  return c == run.files.files.end() ? "" : c->second;
}

TEST(CProgram, HostProgramRunsBlinkAsTheMachineAndRefusesBadLines) {
  Scratch scratch;
  const std::string c = BlinkC();
  ASSERT_NE(c.find(" *   6 Xstart\n *   7 Xstop\n * Outputs:\n *   10 Ylamp\n *   14 Ybuzzer\n"),
            std::string::npos) << c;
  EXPECT_NE(c.find("#define KORVANE_CYCLE_US 10000UL"), std::string::npos);
  WriteFile(scratch / "blink.c", c);
  const std::string host = scratch / "blink";
  ASSERT_EQ(RunCommand(scratch, std::string("cc ") + kStrict + " -DKORVANE_HOST_MAIN -o " + host +
                                    " " + scratch / "blink.c").status,
            0);
  // Start pressed for one scan, then 1,200 scans (12 s): the lamp's flashes and the buzzer.
  const Listing listing = Listing::Decode(ListingOf(SourceFile("examples/blink.ld"), ParallelBlocks::AsOr));
  Machine machine(listing);
  const uint32_t start = listing.FindBit("Xstart")->slot, stop = listing.FindBit("Xstop")->slot;
  const uint32_t lamp = listing.FindBit("Ylamp")->slot, buzzer = listing.FindBit("Ybuzzer")->slot;
  std::string input, expected;
  for (int scan = 0; scan < 1200; ++scan) {
    const bool pressed = scan == 0, stopped = scan == 1100;
    input += std::string(pressed ? "1" : "0") + (stopped ? "1" : "0") + (scan % 2 ? "\r\n" : "\n");
    machine.SetBit(start, pressed);
    machine.SetBit(stop, stopped);
    machine.Scan();
    expected += std::string(machine.Bit(lamp) ? "1" : "0") + (machine.Bit(buzzer) ? "1" : "0") + "\n";
  }
  ASSERT_NE(expected.find("11\n"), std::string::npos);  // the run reaches the buzzer
  const Command run = RunCommand(scratch, host, input);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected);

  const struct {
    std::string input;
    std::string output;
    std::string message;
  } refused[] = {
      {"10\n1\n", "00\n", "korvane: line 2: expected 2 characters 0 or 1, one per input\n"},
      {"102\n", "", "korvane: line 1: expected 2 characters 0 or 1, one per input\n"},
      {"1x\n", "", "korvane: line 1: expected 2 characters 0 or 1, one per input\n"},
      {"\n", "", "korvane: line 1: expected 2 characters 0 or 1, one per input\n"},
      {"1\r0\n", "", "korvane: line 1: expected 2 characters 0 or 1, one per input\n"},
  };
  for (const auto& bad : refused) {
    const Command result = RunCommand(scratch, host, bad.input);
    EXPECT_EQ(result.status, 2) << bad.input;
    EXPECT_EQ(result.out, bad.output) << bad.input;
    EXPECT_EQ(result.err, bad.message) << bad.input;
  }
  // No input: no scan; a last line without its line end still counts.
  EXPECT_EQ(RunCommand(scratch, host, "").out, "");
  EXPECT_EQ(RunCommand(scratch, host, "10\n00").out, "00\n00\n");
  // Standard output closed: said, and a failure.
  const Command closed = RunCommand(scratch, "sh -c 'exec >&-; " + host + "'", "10\n");
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err, "korvane: cannot write standard output\n");
}

TEST(CProgram, BuildsForTheChipWithAvrGcc) {
  Scratch scratch;
  ASSERT_EQ(RunCommand(scratch, "command -v avr-gcc").status, 0)
      << "avr-gcc is missing: tools/install-deps.sh installs gcc-avr and avr-libc";
  std::vector<std::string> programs = {BlinkC()};
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    programs.push_back(CText(Listing::Decode(
        ListingOf(RandomMachineProgram(seed, seed % 2 == 0), ParallelBlocks::AsOr))));
  }
  for (const std::string& program : programs) {
    WriteFile(scratch / "program.c", program);
    for (const char* chip : {"atmega8", "atmega128"}) {
      const Command build =
          RunCommand(scratch, std::string("avr-gcc -mmcu=") + chip + " -Os " + kStrict + " -c -o " +
                                  scratch / "program.o" + " " + scratch / "program.c");
      EXPECT_EQ(build.status, 0) << chip << "\n" << build.err;
      EXPECT_EQ(build.err, "") << chip;
    }
  }
}

}  // namespace
