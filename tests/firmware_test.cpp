// AVR firmware from compiler mode: the timer settings for a crystal and a cycle, Intel HEX,
// and the refusals a user can act on (no crystal, an impossible cycle, a PIC chip, a program
// too large for its chip), with -v's account of flash and RAM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run.h"
#include "firmware/avr_chips.h"
#include "firmware/avr_timing.h"
#include "firmware/intel_hex.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "tests/test_support.h"

namespace {

// Each case's prescaler times compare-plus-one must equal the scan's clock count. For example, 4
// MHz for 10,000 us is 40,000 clocks, which prescaler 1 counts with compare 39999. At 16 MHz there
// are 160,000 clocks, more than the 16-bit counter holds, so prescaler 8 gives 20,000 counts. At 8
// MHz for 1 s, prescaler 256 gives 31,250 counts.
TEST(AvrTiming, PicksTheSmallestPrescalerThatCountsTheCycleExactly) {
  struct Case {
    int64_t crystal, cycle;
    uint32_t prescaler, compare;
  } cases[] = {
      {4'000'000, 10000, 1, 39999},     // 40,000 clocks
      {16'000'000, 10000, 8, 19999},    // 160,000 clocks
      {4'000'000, 3, 1, 11},
      {8'000'000, 1'000'000, 256, 31249},
      {3'686'400, 10000, 1, 36863},
  };
  for (const Case& c : cases) {
    const AvrTiming timing = TimingFor(c.crystal, c.cycle);
    EXPECT_EQ(timing.prescaler, c.prescaler) << c.crystal << " " << c.cycle;
    EXPECT_EQ(timing.compare, c.compare) << c.crystal << " " << c.cycle;
    // The product is checked apart from the table and in 64 bits, since 8,000,000 times 1,000,000
    // does not fit in 32 bits.
    EXPECT_EQ(uint64_t{timing.prescaler} * (timing.compare + 1), uint64_t(c.crystal) * c.cycle / 1'000'000);
  }
  EXPECT_EQ(TimingFor(4'000'000, 10000).watchdog, 0);     // 16 ms above a 10 ms scan
  EXPECT_EQ(TimingFor(4'000'000, 100000).watchdog, 3);    // 130 ms
  EXPECT_EQ(TimingFor(1'000'000, 4'194'304).watchdog, 7); // the longest, 2.1 s
}

// Each refusal must be a FirmwareError whose message is compared whole, including the value it
// suggests writing.
TEST(AvrTiming, RefusalsSayWhatToWrite) {
  struct Case {
    int64_t crystal, cycle;
    std::string message;
  } cases[] = {
      {0, 10000, "the target gives no CRYSTAL=; write the chip's clock in Hz in the target section, e.g. CRYSTAL=4000000"},
      {4'000'000, 0, "the target gives no CYCLE=; write the scan time in microseconds in the target section, e.g. CYCLE=10000"},
      // 3.6864 clocks a microsecond: 1 us is no whole number of them; 625 us is 2,304.
      {3'686'400, 1, "timer 1 cannot make CYCLE=1 exactly from CRYSTAL=3686400 (it counts a whole number of clocks, up to 65536 x 1024); write CYCLE=625"},
      // More than 65536 x 1024 clocks at 16 MHz (4.19 s).
      {16'000'000, 10'000'000, "timer 1 cannot make CYCLE=10000000 exactly from CRYSTAL=16000000 (it counts a whole number of clocks, up to 65536 x 1024); write CYCLE=4194304"},
  };
  for (const Case& c : cases) {
    try {
      TimingFor(c.crystal, c.cycle);
      // A return from TimingFor counts as a non-fatal failure, so the remaining cases still run;
      // any other exception type leaves the test.
      ADD_FAILURE() << c.crystal << " " << c.cycle << " accepted";
    } catch (const FirmwareError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

TEST(IntelHex, RecordsWithChecksumsAndExtendedAddresses) {
  // The data record is length 02, address 0000, type 00 and the two bytes. Its checksum FB is
  // 0x100 minus their sum, 5. The end-of-file record follows.
  EXPECT_EQ(IntelHex(std::vector<uint8_t>{0x01, 0x02}), ":020000000102FB\r\n:00000001FF\r\n");
  // Past 64 KiB an extended linear address record gives the upper 16 bits.
  const std::string large = IntelHex(std::vector<uint8_t>(0x10010, 0xAB));
  // At offset 0x10000 a type-04 record carries 0001, with checksum 0x100 minus 7, which is F9. The
  // next 16 bytes restart at address 0000, and their checksum is 0x100 minus the low byte C0 of 16
  // + 16 x 0xAB, which is 40.
  EXPECT_NE(large.find(":020000040001F9\r\n:10000000ABABABABABABABABABABABABABABABAB40\r\n"), std::string::npos);
}

// The file system is kept so a test can see which outputs were written or left out.
struct Outcome {
  int exitCode;
  std::string err;
  MemoryFileSystem files;
};

// The source always goes in as p.ld and is named last, after the given options. Standard output is
// dropped and the input is empty.
void CompileWith(Outcome& outcome, const std::string& source, std::vector<std::string> args) {
  outcome.files.files["p.ld"] = source;
  StringSink out, err;
  StringInput in;
  RunEnvironment env{outcome.files, out, err, in};
  args.push_back("p.ld");
  outcome.exitCode = ::Run(args, env);
  outcome.err = err.text;
}

// Pins 6 and 11 are port bits on the ATmega8 and the PIC16F628 alike.
std::string Target(const std::string& micro, const std::string& keys) {
  // Each key line in keys must end in a newline, since the IO LIST follows directly.
  return "Korvane0.1\nMICRO=" + micro + "\n" + keys + "IO LIST\n    Xa at 6\n    Yb at 11\nEND\nPROGRAM\n";
}

std::string Rungs(int count) {
  std::string rungs;
  // Each rung names its own timer, T0, T1 and so on, so the program grows with count.
  for (int i = 0; i < count; ++i) {
    rungs += "RUNG\n    CONTACTS Xa 0\n    TON T" + std::to_string(i) + " 100000\n    COIL Yb 0 0 0\nEND\n";
  }
  return rungs;
}

// Only a substring of the error is checked, so a case may give just the part that identifies it.
TEST(FirmwareOutput, RefusalsNameTheProblemAndWriteNothing) {
  if (PrebuiltRuntimeFor("atmega8") == nullptr) GTEST_SKIP() << "built without avr-gcc";
  const std::string atmega8 = "Atmel AVR ATmega8 28-PDIP";
  struct Case {
    std::string source;
    std::string message;
  } cases[] = {
      {Target(atmega8, "CYCLE=10000\n") + Rungs(1),
       "p.ld: --hex: the target gives no CRYSTAL=; write the chip's clock in Hz in the target section, e.g. CRYSTAL=4000000"},
      {Target(atmega8, "CYCLE=1\nCRYSTAL=3686400\n") + Rungs(1), "write CYCLE=625"},
      {Target("Microchip PIC16F628 18-PDIP or 18-SOIC", "CYCLE=10000\nCRYSTAL=4000000\n") + Rungs(1),
       "p.ld: --hex: no firmware is built for the Microchip PIC16F628 18-PDIP or 18-SOIC yet"},
      {"Korvane0.1\nPROGRAM\n" + Rungs(1), "p.ld: --hex needs an AVR chip on the target's MICRO= line"},
      // 300 timers: far more code than the ATmega8's 8 KiB hold beside the runtime.
      {Target(atmega8, "CYCLE=10000\nCRYSTAL=4000000\n") + Rungs(300),
       "p.ld: --hex: the firmware needs "},
  };
  for (const Case& c : cases) {
    Outcome outcome;
    // All three outputs are asked for, so the check below shows that a refusal writes none of
    // them.
    CompileWith(outcome, c.source, {"-o", "p.lst", "--hex=p.hex", "--image=p.kbc"});
    EXPECT_EQ(outcome.exitCode, 1) << c.message;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.files.files.count("p.hex") + outcome.files.files.count("p.kbc") +
                  outcome.files.files.count("p.lst"), 0u) << c.message;
  }
  Outcome tooLarge;
  // The 300-rung case is run again with --hex alone, to check that the size message names the
  // chip's 8192-byte flash.
  CompileWith(tooLarge, cases[4].source, {"--hex=p.hex"});
  EXPECT_NE(tooLarge.err.find("more than the ATmega8's 8192 (runtime "), std::string::npos) << tooLarge.err;
}

TEST(FirmwareOutput, VerboseAccountsForFlashAndRam) {
  if (PrebuiltRuntimeFor("atmega8") == nullptr) GTEST_SKIP() << "built without avr-gcc";
  Outcome outcome;
  CompileWith(outcome, SourceFile("examples/blink.ld"), {"-v", "-o", "p.lst", "--hex=p.hex", "--image=p.kbc"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  // With -v, the account is the first thing written to the error stream.
  EXPECT_EQ(outcome.err.rfind("p.ld: ATmega8: flash ", 0), 0u) << outcome.err;
  EXPECT_NE(outcome.err.find(" of 8192 bytes (runtime "), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find(" of 1024 bytes (runtime "), std::string::npos) << outcome.err;
  const std::string& hex = outcome.files.files["p.hex"];
  // The HEX starts with a full 16-byte record at address 0 and ends with the end-of-file record,
  // and the image starts with KVBC.
  EXPECT_EQ(hex.rfind(":10000000", 0), 0u);
  EXPECT_TRUE(hex.ends_with(":00000001FF\r\n"));
  EXPECT_EQ(outcome.files.files["p.kbc"].rfind("KVBC", 0), 0u);
}

}  // namespace
