// The firmware's figures: flash, RAM and the scan time in chip cycles (measured in simavr) for
// programs of 10, 100 and 1,000 rungs, and the host interpreter's instructions a second against
// the machine's on the same listing. Usage: korvane-firmware-bench   (run by `make bench`)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "avr_harness.h"
#include "driver/fd_input.h"
#include "driver/run.h"
#include "image/image_writer.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "machine/listing.h"
#include "machine/machine.h"
#include "runtime/korvane_runtime.h"

namespace {

// A program of `rungs` rungs of every common kind over 8 inputs and 8 outputs on the
// ATmega128's ports D and B.
std::string Program(int rungs, int cycle) {
  // The IO list puts Xin0 to Xin7 on pins 25 to 32 and Yout0 to Yout7 on pins 10 to 17, so the
  // program only uses pins that map to port bits.
  std::string text = "Korvane0.1\nMICRO=Atmel AVR ATmega128 64-TQFP\nCYCLE=" + std::to_string(cycle) +
                     "\nCRYSTAL=16000000\nIO LIST\n";
  for (int i = 0; i < 8; ++i) text += "    Xin" + std::to_string(i) + " at " + std::to_string(25 + i) + "\n";
  for (int i = 0; i < 8; ++i) text += "    Yout" + std::to_string(i) + " at " + std::to_string(10 + i) + "\n";
  text += "END\nPROGRAM\n";
  for (int r = 0; r < rungs; ++r) {
    // Each rung reads input r % 8 and drives output (r + 3) % 8; for example, rung 7 reads Xin7
    // and drives Yout2.
    const std::string n = std::to_string(r), in = std::to_string(r % 8), out = std::to_string((r + 3) % 8);
    text += "RUNG\n    CONTACTS Xin" + in + " 0\n";
    // Every rung refers back to a name an earlier rung defined: case 2 compares Cc(r-1), whose
    // rung is a case-1 counter rung, and the default case reads Rr(r-3), the coil of a case-0
    // timer rung. Rung 7, for example, reads Rr4.
    switch (r % 4) {
      case 0: text += "    TON Ton" + n + " 50000\n    COIL Rr" + n + " 0 0 0\n"; break;
      case 1: text += "    OSR\n    CTC Cc" + n + " 9\n"; break;
      case 2: text += "    EQU Cc" + std::to_string(r - 1) + " 5\n    COIL Yout" + out + " 0 0 0\n"; break;
      default: text += "    CONTACTS Rr" + std::to_string(r - 3) + " 1\n    TOF Tof" + n + " 20000\n    COIL Yout" + out + " 0 0 0\n"; break;
    }
    text += "END\n";
  }
  return text;
}

// ok is true only when the driver returned 0; usage keeps everything the driver wrote to its error
// stream.
struct Built {
  std::string listing, hex, usage;
  bool ok = false;
};

// Runs the whole compiler in memory with the source as p.ld, then takes the listing from p.lst and
// the hex from p.hex; nothing touches the disk.
Built Compile(const std::string& source) {
  MemoryFileSystem files;
  files.files["p.ld"] = source;
  StringSink out, err;
  StringInput in;
  RunEnvironment env{files, out, err, in};
  Built built;
  built.ok = ::Run({"-v", "-o", "p.lst", "--hex=p.hex", "p.ld"}, env) == 0;
  built.listing = files.files["p.lst"];
  built.hex = files.files["p.hex"];
  built.usage = err.text;
  if (!built.ok) std::fprintf(stderr, "%s", err.text.c_str());
  return built;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Instructions a second of the runtime interpreter and of the machine over ~0.5 s each.
void HostSpeed(const Listing& listing) {
  const std::string image = WriteImage({listing, 10000, {}, false});
  // The size is rounded up to whole 32-bit words and handed back as a byte count, so 10 bytes
  // needed become 3 words, or 12 bytes.
  std::vector<int32_t> memory(krt_memory_needed(static_cast<uint16_t>(listing.BitSlots()),
                                                static_cast<uint16_t>(listing.VariableSlots())) / 4 + 1);
  krt_machine runtime{};
  krt_error error{};
  if (!krt_load(&runtime, reinterpret_cast<const uint8_t*>(image.data()), static_cast<uint32_t>(image.size()),
                memory.data(), static_cast<uint32_t>(memory.size() * 4), &error)) {
    std::printf("   the image was refused: %s\n", error.what);
    return;
  }
  uint64_t interpreted = 0;
  auto start = std::chrono::steady_clock::now();
  // The clock is read only once every 100 scans, so reading it adds little to the time measured;
  // each scan's executed count is added to the total.
  while (Seconds(std::chrono::steady_clock::now() - start) < 0.5) {
    for (int i = 0; i < 100; ++i) {
      krt_scan(&runtime);
      interpreted += runtime.executed;
    }
  }
  const double interpreterRate = static_cast<double>(interpreted) / Seconds(std::chrono::steady_clock::now() - start);
  Machine machine(listing);
  // Only the instructions run after this point count, whatever the machine executed while it was
  // being built.
  const uint64_t before = machine.InstructionsExecuted();
  start = std::chrono::steady_clock::now();
  while (Seconds(std::chrono::steady_clock::now() - start) < 0.5) {
    for (int i = 0; i < 100; ++i) machine.Scan();
  }
  const double machineRate = static_cast<double>(machine.InstructionsExecuted() - before) /
                             Seconds(std::chrono::steady_clock::now() - start);
  std::printf("   host, %zu instructions: runtime interpreter %.1f M instructions/s, machine %.1f M/s (%.1fx)\n",
              listing.InstructionCount(), interpreterRate / 1e6, machineRate / 1e6, machineRate / interpreterRate);
}

}  // namespace

int main() {
  std::printf("firmware on the ATmega128 at 16 MHz:\n");
  bool ok = true;
  // A cycle each size's scan fits in, and fewer simulated scans for the larger ones.
  struct Size {
    int rungs, cycle, scans;
  };
  // The cycle grows with the rung count so the scan fits, and the scans shrink so the simulation
  // time stays bounded.
  for (const Size size : {Size{10, 10000, 40}, Size{100, 50000, 10}, Size{1000, 500000, 3}}) {
    const int rungs = size.rungs;
    const Built built = Compile(Program(rungs, size.cycle));
    if (!built.ok) {
      ok = false;
      continue;
    }
    const Listing listing = Listing::Decode(built.listing);
    // Prints the driver's -v report from the word "flash" on.
    std::printf("%5d rungs, CYCLE=%d: %s", rungs, size.cycle, built.usage.substr(built.usage.find("flash")).c_str());
    const std::vector<AvrPin> inputs = {{'D', 0}, {'D', 1}, {'D', 2}, {'D', 3}};
    const std::vector<AvrPin> outputs = {{'B', 0}};
    const AvrRun run = RunOnSimulatedChip(
        "atmega128", 16'000'000, built.hex, inputs, outputs,
        [](uint64_t scan) { return std::vector<uint8_t>{scan % 7 < 3, scan % 5 < 2, 1, scan % 2 == 0}; },
        size.scans);
    if (!run.error.empty()) {
      std::printf("   simavr: %s\n", run.error.c_str());
      ok = false;
    } else {
      // Dividing by 16 turns chip cycles into microseconds at 16 MHz: 1600 cycles is 100 us.
      const auto [least, most] = std::minmax_element(run.scanCycles.begin(), run.scanCycles.end());
      std::printf("   scan: %llu to %llu cycles (%.0f to %.0f us), %zu instructions; set-up %llu cycles\n",
                  static_cast<unsigned long long>(*least), static_cast<unsigned long long>(*most),
                  static_cast<double>(*least) / 16.0, static_cast<double>(*most) / 16.0,
                  listing.InstructionCount(), static_cast<unsigned long long>(run.timerStarted));
    }
    // The host comparison runs even when the simulation failed, because it needs only the listing.
    HostSpeed(listing);
  }
  // PASS only when every size both compiled and ran in simavr.
  std::printf("RESULT: %s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}
