// The firmware on simulated chips against the virtual machine: the same output pins at every
// scan, for the shipped examples and random programs of every element kind, on the ATmega8 and
// the ATmega128; the scans paced exactly by CYCLE=.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "avr_harness.h"
#include "driver/run.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "machine/listing.h"
#include "machine/machine.h"
#include "random_ladder.h"
#include "tests/test_support.h"

namespace {

struct NamedPin {
  std::string name;
  AvrPin pin;
};

struct Build {
  int exitCode = 0;
  std::string err, listing, hex;
};

Build Compile(const std::string& source, const std::vector<std::string>& extra = {}) {
  MemoryFileSystem files;
  files.files["p.ld"] = source;
  StringSink out, err;
  StringInput in;
  RunEnvironment env{files, out, err, in};
  std::vector<std::string> args = {"-o", "p.lst", "--hex=p.hex"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("p.ld");
  Build build;
  build.exitCode = ::Run(args, env);
  build.err = err.text;
  build.listing = files.files["p.lst"];
  build.hex = files.files["p.hex"];
  return build;
}

struct Comparison {
  AvrRun chip;
  std::vector<std::vector<uint8_t>> machine;  // per scan, per output
};

// Runs the firmware and the listing on the machine with the same input levels. Pins whose
// name the listing does not hold are left out of both.
Comparison RunBoth(const Build& build, std::string_view mcu, uint32_t frequency,
                   const std::vector<NamedPin>& inputs, const std::vector<NamedPin>& outputs,
                   const InputLevels& levels, uint64_t scans) {
  const Listing listing = Listing::Decode(build.listing);
  std::vector<AvrPin> inPins, outPins;
  std::vector<Watched> inSlots, outSlots;
  std::vector<size_t> inIndex;
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (auto found = listing.FindBit(inputs[i].name)) {
      inPins.push_back(inputs[i].pin);
      inSlots.push_back(*found);
      inIndex.push_back(i);
    }
  }
  for (const NamedPin& output : outputs) {
    if (auto found = listing.FindBit(output.name)) {
      outPins.push_back(output.pin);
      outSlots.push_back(*found);
    }
  }
  const InputLevels used = [&](uint64_t scan) {
    const std::vector<uint8_t> all = levels(scan);
    std::vector<uint8_t> some;
    for (const size_t i : inIndex) some.push_back(all[i]);
    return some;
  };
  Comparison result;
  result.chip = RunOnSimulatedChip(mcu, frequency, build.hex, inPins, outPins, used, scans);
  Machine machine(listing);
  for (uint64_t scan = 0; scan < scans; ++scan) {
    const std::vector<uint8_t> level = used(scan);
    for (size_t i = 0; i < inSlots.size(); ++i) machine.SetValue(inSlots[i], level[i]);
    machine.Scan();
    std::vector<uint8_t> row;
    for (const Watched& slot : outSlots) row.push_back(static_cast<uint8_t>(machine.Value(slot)));
    result.machine.push_back(row);
  }
  return result;
}

// The first scan where the chip and the machine differ, or -1.
int64_t FirstDifference(const Comparison& run) {
  for (size_t scan = 0; scan < run.machine.size(); ++scan) {
    if (scan >= run.chip.outputs.size() || run.chip.outputs[scan] != run.machine[scan]) {
      return static_cast<int64_t>(scan);
    }
  }
  return -1;
}

// The harness sees the timer's flag after the instruction that runs when it rises: up to
// 4 clock cycles late.
constexpr double kSeenLate = 4;

// Period n ends n periods after the first one, to the cycle but for that lateness: the scans
// are exactly `period` cycles apart, with no drift.
void ExpectPeriod(const AvrRun& run, uint64_t period) {
  ASSERT_GE(run.periodEnds.size(), 2u);
  for (size_t i = 1; i < run.periodEnds.size(); ++i) {
    const double since = static_cast<double>(run.periodEnds[i] - run.periodEnds[0]);
    ASSERT_NEAR(since, static_cast<double>(i * period), kSeenLate) << "period " << i;
  }
}

TEST(FirmwareOnChip, BlinkFlashesOnTheAtmega8AsOnTheMachine) {
  const Build build = Compile(SourceFile("examples/blink.ld"));
  ASSERT_EQ(build.exitCode, 0) << build.err;
  // Pins 4 and 5 are D2 and D3, pins 15 and 16 are B1 and B2 on the 28-pin ATmega8.
  const std::vector<NamedPin> inputs = {{"Xstart", {'D', 2}}, {"Xstop", {'D', 3}}};
  const std::vector<NamedPin> outputs = {{"Ylamp", {'B', 1}}, {"Ybuzzer", {'B', 2}}};
  const auto levels = [](uint64_t scan) { return std::vector<uint8_t>{scan == 0, 0}; };
  const Comparison run = RunBoth(build, "atmega8", 4'000'000, inputs, outputs, levels, 160);
  ASSERT_EQ(run.chip.error, "");
  EXPECT_EQ(FirstDifference(run), -1);

  // CYCLE=10000 at 4 MHz: 40,000 clock cycles between scans.
  ExpectPeriod(run.chip, 40'000);
  // The first scan starts once the image is checked: 1 ms of set-up and about 11 us per
  // instruction at 4 MHz (blink's 86: about 2 ms). Scan n starts n x 10 ms after it.
  ASSERT_GT(run.chip.timerStarted, 0u);
  EXPECT_LT(run.chip.timerStarted, 10'000u);
  EXPECT_NEAR(static_cast<double>(run.chip.periodEnds[0] - run.chip.timerStarted), 40'000.0,
              kSeenLate);
  std::vector<double> flashes;
  for (size_t scan = 0; scan < run.chip.outputs.size(); ++scan) {
    if (run.chip.outputs[scan][0] == 1) {
      const uint64_t start = run.chip.timerStarted + scan * 40'000u;
      flashes.push_back(static_cast<double>(start) / 4e6);
    }
  }
  ASSERT_EQ(flashes.size(), 3u);
  EXPECT_NEAR(flashes[0], 0.50, 0.0025);
  EXPECT_NEAR(flashes[1], 1.02, 0.0025);
  EXPECT_NEAR(flashes[2], 1.54, 0.0025);
}

TEST(FirmwareOnChip, SealInRunsOnTheAtmega8AsOnTheMachine) {
  const Build build = Compile(SourceFile("examples/seal_in.ld"));
  ASSERT_EQ(build.exitCode, 0) << build.err;
  const std::vector<NamedPin> inputs = {{"Xstart", {'D', 2}}, {"Xstop", {'D', 3}}};
  const std::vector<NamedPin> outputs = {{"Ymotor", {'B', 1}}};
  // Start pressed at 3, stop at 10 and 20 while start is held from 15 to 25.
  const auto levels = [](uint64_t scan) {
    return std::vector<uint8_t>{(scan >= 3 && scan < 5) || (scan >= 15 && scan < 25),
                                scan == 10 || scan == 20};
  };
  const Comparison run = RunBoth(build, "atmega8", 4'000'000, inputs, outputs, levels, 40);
  ASSERT_EQ(run.chip.error, "");
  EXPECT_EQ(FirstDifference(run), -1);
  EXPECT_EQ(run.chip.outputs[4][0], 1);  // sealed in
  EXPECT_EQ(run.chip.outputs[10][0], 0);
}

// A random program of every element kind given a target on `mcu` with the names of the
// random pool at pins: two inputs, and outputs the relays and coils drive.
struct ChipCase {
  std::string_view mcu;
  const char* micro;
  uint32_t crystal;
  int cycle;
  const char* pins01;  // the 0.1 I/O list
};

constexpr ChipCase kChips[] = {
    {"atmega8", "Atmel AVR ATmega8 28-PDIP", 4'000'000, 10000,
     "    Xa at 2\n    Xb at 3\n    Rm at 14\n    Rn at 15\n    Yq at 16\n    Ylamp at 17\n"},
    {"atmega128", "Atmel AVR ATmega128 64-TQFP", 8'000'000, 10000,
     "    Xa at 25\n    Xb at 26\n    Rm at 10\n    Rn at 11\n    Yq at 12\n    Ylamp at 13\n"},
};

std::string WithTarget(const std::string& program, const ChipCase& chip, bool format2_0) {
  const std::string body = program.substr(program.find("PROGRAM\n"));
  const std::string keys = "MICRO=" + std::string(chip.micro) + "\nCYCLE=" +
                           std::to_string(chip.cycle) + "\nCRYSTAL=" + std::to_string(chip.crystal) + "\n";
  if (!format2_0) return "Korvane0.1\n" + keys + "IO LIST\n" + chip.pins01 + "END\n" + body;
  return "Korvane2.0\nTARGET\n" + keys +
         "IO_LIST\nINPUT Xa PortD:#0\nINPUT Xb PortD:#1\nRELAY Rm PortB:#0\nRELAY Rn PortB:#1\n"
         "OUTPUT Yq PortB:#2\nOUTPUT Ylamp PortB:#3\nEND\nEND\n" + body;
}

TEST(FirmwareOnChip, RandomProgramsOfEveryKindRunOnBothChipsAsOnTheMachine) {
  const std::vector<NamedPin> inputs = {{"Xa", {'D', 0}}, {"Xb", {'D', 1}}};
  const std::vector<NamedPin> outputs = {
      {"Rm", {'B', 0}}, {"Rn", {'B', 1}}, {"Yq", {'B', 2}}, {"Ylamp", {'B', 3}}};
  for (const ChipCase& chip : kChips) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      const bool format2_0 = seed % 3 == 0;
      const std::string source = WithTarget(RandomMachineProgram(seed, format2_0), chip, format2_0);
      const Build build = Compile(source);
      ASSERT_EQ(build.exitCode, 0) << chip.mcu << " seed " << seed << ": " << build.err << source;
      SplitMix64 random(seed * 7919);
      std::vector<std::vector<uint8_t>> levels(121);
      std::vector<uint8_t> now = {0, 0};
      for (auto& level : levels) {
        if (random.Percent(20)) now[random.Below(2)] ^= 1;
        level = now;
      }
      const Comparison run = RunBoth(build, chip.mcu, chip.crystal, inputs, outputs,
                                     [&](uint64_t scan) { return levels[scan]; }, 120);
      ASSERT_EQ(run.chip.error, "") << chip.mcu << " seed " << seed;
      EXPECT_EQ(FirstDifference(run), -1) << chip.mcu << " seed " << seed << "\n" << source;
      ExpectPeriod(run.chip, uint64_t{chip.crystal} / 1'000'000 * chip.cycle);
    }
  }
}

}  // namespace
