// The machine's speed: instructions and scans a second on examples/blink.ld and on a generated
// 10,000-rung program, and how loading a listing grows with its size (10 times the lines must
// take at most 11 times the time); then the machine, plain and fused, against the same listing
// as straight-line C (korvane-compile's C output, built with cc -O2) at 10, 1,000 and 10,000
// rungs (target: within 10 times native at 1,000 rungs), with the final states compared.
// Prints every figure, then "RESULT: PASS" or "RESULT: FAIL".
// Usage: korvane-machine-bench BLINK_LD     (CC: the C compiler, default cc)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "driver/fd_input.h"
#include "emitc/c_program.h"
#include "driver/run.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "machine/listing.h"
#include "machine/machine.h"

namespace {

// The CPU time of this thread: on a machine shared with other work, the time the bench
// actually ran, not the time it waited for a core.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

constexpr double kTargetInstructionsPerSecond = 100e6;
constexpr double kLinearityLimit = 11.0;

// The listing compiler mode writes for `program`.
std::string Compile(const std::string& program) {
  MemoryFileSystem files;
  files.files["program.ld"] = program;
  StringSink out, err;
  StringInput in;
  RunEnvironment env{files, out, err, in};
  if (Run({"program.ld"}, env) != 0) {
    std::fprintf(stderr, "the program did not compile:\n%s", err.text.c_str());
    std::exit(2);
  }
  return std::move(out.text);
}

// A plant of `rungs` rungs: each drives a relay from an input, its neighbour's relay and a
// seal-in branch, through an on-delay or off-delay timer; every fifth counts pulses and
// compares the count; every seventh moves a value. Delays are a few scans, so timers switch.
std::string Plant(int rungs) {
  std::string text = "Korvane0.1\nCYCLE=1000\nPROGRAM\n";
  for (int i = 0; i < rungs; ++i) {
    const std::string n = std::to_string(i);
    const std::string previous = std::to_string(i == 0 ? rungs - 1 : i - 1);
    text += "RUNG\n  PARALLEL\n    CONTACTS Xin" + std::to_string(i % 64) + " 0\n";
    text += "    SERIES\n      CONTACTS R" + n + " 0\n      CONTACTS Xstop 1\n    END\n  END\n";
    text += "  CONTACTS R" + previous + " " + (i % 3 == 0 ? "1" : "0") + "\n";
    text += std::string(i % 2 == 0 ? "  TON T" : "  TOF T") + n + " " +
            std::to_string(1000 * (1 + i % 5)) + "\n  COIL R" + n + " 0 0 0\nEND\n";
    if (i % 5 == 0) {
      text += "RUNG\n  CONTACTS R" + n + " 0\n  OSR\n  CTC C" + n + " 7\n  EQU C" + n +
              " 7\n  COIL Y" + n + " 0 0 0\nEND\n";
    }
    if (i % 7 == 0) text += "RUNG\n  CONTACTS Y" + previous + " 0\n  MOVE V" + n + " C0\nEND\n";
  }
  return text;
}

struct Speed {
  double instructionsPerSecond;
  double scansPerSecond;
  uint64_t instructionsPerScan;
};

// The bits a plant's inputs flip, by slot.
std::vector<uint32_t> PlantInputs(const Listing& listing) {
  std::vector<uint32_t> inputs;
  for (const char* name : {"Xstart", "Xstop", "Xin0", "Xin1", "Xin2", "Xin3"}) {
    if (const std::optional<Watched> input = listing.FindBit(name)) inputs.push_back(input->slot);
  }
  return inputs;
}

// Input i before scan `scan`: bit i + 2 of the scan's number, so inputs change every few scans.
void SetPlantInputs(Machine& machine, const std::vector<uint32_t>& inputs, uint64_t scan) {
  for (size_t i = 0; i < inputs.size(); ++i) machine.SetBit(inputs[i], ((scan >> (i + 2)) & 1u) != 0);
}

// Runs scans for at least `seconds`, flipping a few inputs between scans as a plant would.
Speed Measure(const Listing& listing, double seconds, Decoding decoding = Decoding::kFused) {
  Machine machine(listing, decoding);
  const std::vector<uint32_t> inputs = PlantInputs(listing);
  uint64_t scans = 0;
  const double start = CpuSeconds();
  double elapsed = 0;
  while (elapsed < seconds) {
    for (int batch = 0; batch < 64; ++batch, ++scans) {
      SetPlantInputs(machine, inputs, scans);
      machine.Scan();
    }
    elapsed = CpuSeconds() - start;
  }
  return {static_cast<double>(machine.InstructionsExecuted()) / elapsed, scans / elapsed,
          machine.InstructionsExecuted() / scans};
}

// The CPU time of one decoding of `listing` in a new process, as a user's run loads it: with
// the memory it needs still to be mapped, whatever this process decoded before.
double DecodeSecondsOnce(const std::string& listing) {
  int channel[2];
  if (pipe(channel) != 0) std::exit(2);
  const pid_t child = fork();
  if (child < 0) std::exit(2);
  if (child == 0) {
    const double start = CpuSeconds();
    const Listing decoded = Listing::Decode(listing);
    double seconds = CpuSeconds() - start;
    if (decoded.InstructionCount() == 0) seconds = -1;
    const ssize_t written = write(channel[1], &seconds, sizeof seconds);
    _exit(written == sizeof seconds ? 0 : 1);
  }
  close(channel[1]);
  double seconds = -1;
  const ssize_t got = read(channel[0], &seconds, sizeof seconds);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got != sizeof seconds || seconds < 0 || status != 0) std::exit(2);
  return seconds;
}

// The median of `runs` such decodings, in seconds.
double DecodeSeconds(const std::string& listing, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(DecodeSecondsOnce(listing));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

bool Report(const char* what, const std::string& listing, double seconds) {
  const Speed speed = Measure(Listing::Decode(listing), seconds);
  const bool met = speed.instructionsPerSecond >= kTargetInstructionsPerSecond;
  std::printf(
      "%-28s %9zu listing lines  %8llu instructions/scan  %7.1f M instructions/s  %12.0f scans/s  "
      "%s\n",
      what, Lines(listing), static_cast<unsigned long long>(speed.instructionsPerScan),
      speed.instructionsPerSecond / 1e6, speed.scansPerSecond, met ? "PASS" : "FAIL");
  return met;
}


// --- the native baseline ---

constexpr double kNativeTarget = 10.0;  // the machine's time at most 10 times native code's
constexpr uint64_t kCheckedScans = 300;

// The machine's state after `scans` scans of the plant's inputs: every bit, then every
// variable, as the native harness prints it.
std::string StateAfter(const Listing& listing, uint64_t scans) {
  Machine machine(listing);
  const std::vector<uint32_t> inputs = PlantInputs(listing);
  for (uint64_t scan = 0; scan < scans; ++scan) {
    SetPlantInputs(machine, inputs, scan);
    machine.Scan();
  }
  std::string state;
  for (uint32_t slot = 0; slot < listing.BitSlots(); ++slot) state += machine.Bit(slot) ? '1' : '0';
  for (uint32_t slot = 0; slot < listing.VariableSlots(); ++slot) {
    state += " " + std::to_string(machine.Variable(slot));
  }
  return state;
}

// Includes the program's C and drives it as Measure drives the machine: the state after
// kCheckedScans scans from power-up, then from power-up again as many scans as fit in
// `seconds` of CPU time.
std::string NativeHarness(const std::vector<uint32_t>& inputs, double seconds) {
  std::string slots;
  for (const uint32_t slot : inputs) slots += std::to_string(slot) + "u, ";
  return R"C(#include "program.c"
#include <stdio.h>
#include <time.h>
void korvane_read_inputs(struct korvane_state *state) { (void)state; }
void korvane_write_outputs(const struct korvane_state *state) { (void)state; }
void korvane_wait_cycle(void) {}
static const uint32_t inputs[] = {)C" + slots + R"C(0u};
static void set_inputs(struct korvane_state *state, unsigned long scan)
{
  unsigned long i;
  for (i = 0; i + 1 < sizeof inputs / sizeof inputs[0]; ++i)
    state->bits[inputs[i]] = (unsigned char)((scan >> (i + 2)) & 1u);
}
int main(void)
{
  static struct korvane_state state;
  unsigned long scan, i;
  double elapsed = 0;
  clock_t start;
  korvane_power_up(&state);
  for (scan = 0; scan < )C" + std::to_string(kCheckedScans) + R"C(; ++scan) {
    set_inputs(&state, scan);
    if (korvane_scan(&state) != 0) return 3;
  }
  for (i = 0; i != KORVANE_BITS; ++i) putchar('0' + state.bits[i]);
  for (i = 0; i != KORVANE_VARIABLES; ++i) printf(" %ld", (long)state.variables[i]);
  putchar('\n');
  korvane_power_up(&state);
  start = clock();
  scan = 0;
  while (elapsed < )C" + std::to_string(seconds) + R"C() {
    for (i = 0; i < 64; ++i, ++scan) {
      set_inputs(&state, scan);
      korvane_scan(&state);
    }
    elapsed = (double)(clock() - start) / CLOCKS_PER_SEC;
  }
  printf("%lu %.6f\n", scan, elapsed);
  return 0;
}
)C";
}

struct Native {
  bool ran = false;
  double buildSeconds = 0;  // cc's CPU time
  double scansPerSecond = 0;
  std::string state;        // after kCheckedScans scans
};

// The CPU time of the children that ended so far.
double ChildrenCpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Builds `listing` as C with cc -O2 in `folder` and runs it.
Native RunNative(const Listing& listing, const std::filesystem::path& folder, double seconds) {
  Native native;
  {
    std::ofstream program(folder / "program.c", std::ios::binary);
    StringSink text;
    {
      LineWriter writer(text, LineWriter::LineEnd::kLf);
      CProgramOptions options;
      options.programName = "plant.ld";
      WriteCProgram(listing, options, writer);
    }
    program << text.text;
    std::ofstream(folder / "harness.c", std::ios::binary) << NativeHarness(PlantInputs(listing), seconds);
  }
  const char* cc = std::getenv("CC");
  const std::string build = std::string(cc != nullptr && *cc != '\0' ? cc : "cc") +
                            " -O2 -std=c99 -o '" + (folder / "harness").string() + "' '" +
                            (folder / "harness.c").string() + "'";
  const double before = ChildrenCpuSeconds();
  if (std::system(build.c_str()) != 0) return native;
  native.buildSeconds = ChildrenCpuSeconds() - before;
  const std::string run = "'" + (folder / "harness").string() + "' > '" + (folder / "out").string() + "'";
  if (std::system(run.c_str()) != 0) return native;
  std::ifstream out(folder / "out");
  unsigned long long scans = 0;
  double elapsed = 0;
  if (!std::getline(out, native.state) || !(out >> scans >> elapsed) || elapsed <= 0) return native;
  native.scansPerSecond = static_cast<double>(scans) / elapsed;
  native.ran = true;
  return native;
}

// The machine, plain and fused, against native code on one plant; true when the fused machine
// is within `limit` times native (0: reported only).
bool CompareWithNative(int rungs, const std::filesystem::path& folder, double limit) {
  const Listing listing = Listing::Decode(Compile(Plant(rungs)));
  const double seconds = rungs >= 10000 ? 3.0 : 2.0;
  const Speed plain = Measure(listing, seconds, Decoding::kPlain);
  const Speed fused = Measure(listing, seconds, Decoding::kFused);
  const Native native = RunNative(listing, folder, seconds);
  std::printf("%6d rungs, %7llu instructions/scan:\n", rungs,
              static_cast<unsigned long long>(fused.instructionsPerScan));
  std::printf("   machine, plain decoding  %8.1f M instructions/s  %12.0f scans/s\n",
              plain.instructionsPerSecond / 1e6, plain.scansPerSecond);
  std::printf("   machine, fused decoding  %8.1f M instructions/s  %12.0f scans/s  (%.2fx plain)\n",
              fused.instructionsPerSecond / 1e6, fused.scansPerSecond,
              fused.scansPerSecond / plain.scansPerSecond);
  if (!native.ran) {
    std::printf("   native C: could not be built or run (see above)  FAIL\n");
    return false;
  }
  const double ratio = native.scansPerSecond / fused.scansPerSecond;
  const bool same = native.state == StateAfter(listing, kCheckedScans);
  std::printf("   native C (cc -O2, built in %.1f s CPU)  %8.1f M instructions/s  %12.0f scans/s\n",
              native.buildSeconds,
              native.scansPerSecond * static_cast<double>(fused.instructionsPerScan) / 1e6,
              native.scansPerSecond);
  std::printf("   machine/native time: plain %.1fx, fused %.1fx%s; states after %llu scans %s\n",
              native.scansPerSecond / plain.scansPerSecond, ratio,
              limit > 0 ? (ratio <= limit ? " (target 10x) PASS" : " (target 10x) FAIL") : "",
              static_cast<unsigned long long>(kCheckedScans), same ? "equal" : "DIFFER  FAIL");
  return same && (limit <= 0 || ratio <= limit);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvane-machine-bench BLINK_LD\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream blink;
  blink << file.rdbuf();
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::printf("machine speed in CPU time (target: at least %.0f M instructions/s)\n",
              kTargetInstructionsPerSecond / 1e6);
  bool met = Report("examples/blink.ld", Compile(blink.str()), 2.0);
  const std::string plant = Compile(Plant(10000));
  met = Report("10,000-rung program", plant, 3.0) && met;

  const std::string large = Compile(Plant(100000));
  const double small = DecodeSeconds(plant, 7);
  const double big = DecodeSeconds(large, 7);
  const double ratio = big / small;
  const double lineRatio = static_cast<double>(Lines(large)) / static_cast<double>(Lines(plant));
  const bool linear = ratio <= kLinearityLimit;
  std::printf("loading a listing: %zu lines %.1f ms, %zu lines (%.1fx) %.1f ms: %.2fx the time "
              "(limit %.0fx)  %s\n",
              Lines(plant), small * 1e3, Lines(large), lineRatio, big * 1e3, ratio,
              kLinearityLimit, linear ? "PASS" : "FAIL");
  met = met && linear;

  std::printf("the machine against the same listing as straight-line C (CPU time)\n");
  std::string folder = (std::filesystem::temp_directory_path() / "korvane-native-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a scratch folder\n");
    return 2;
  }
  for (const int rungs : {10, 1000, 10000}) {
    met = CompareWithNative(rungs, folder, rungs == 1000 ? kNativeTarget : 0) && met;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::printf("RESULT: %s\n", met ? "PASS" : "FAIL");
  return met ? 0 : 1;
}
