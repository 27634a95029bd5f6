// The machine's speed: instructions and scans a second on examples/blink.ld and on a generated
// 10,000-rung program, and how loading a listing grows with its size (10 times the lines must
// take at most 11 times the time). Prints every figure, then "RESULT: PASS" or "RESULT: FAIL".
// Usage: korvane-machine-bench BLINK_LD
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "driver/fd_input.h"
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

// Runs scans for at least `seconds`, flipping a few inputs between scans as a plant would.
Speed Measure(const std::string& listingText, double seconds) {
  const Listing listing = Listing::Decode(listingText);
  Machine machine(listing);
  std::vector<uint32_t> inputs;
  for (const char* name : {"Xstart", "Xstop", "Xin0", "Xin1", "Xin2", "Xin3"}) {
    if (const std::optional<Watched> input = listing.FindBit(name)) inputs.push_back(input->slot);
  }
  uint64_t scans = 0;
  const double start = CpuSeconds();
  double elapsed = 0;
  while (elapsed < seconds) {
    for (int batch = 0; batch < 64; ++batch, ++scans) {
      for (size_t i = 0; i < inputs.size(); ++i) {
        machine.SetBit(inputs[i], ((scans >> (i + 2)) & 1u) != 0);
      }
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
  const Speed speed = Measure(listing, seconds);
  const bool met = speed.instructionsPerSecond >= kTargetInstructionsPerSecond;
  std::printf(
      "%-28s %9zu listing lines  %8llu instructions/scan  %7.1f M instructions/s  %12.0f scans/s  "
      "%s\n",
      what, Lines(listing), static_cast<unsigned long long>(speed.instructionsPerScan),
      speed.instructionsPerSecond / 1e6, speed.scansPerSecond, met ? "PASS" : "FAIL");
  return met;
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
  std::printf("RESULT: %s\n", met ? "PASS" : "FAIL");
  return met ? 0 : 1;
}
