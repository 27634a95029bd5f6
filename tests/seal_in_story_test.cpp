// The start/stop seal-in, the most common rung there is, run on its compiled listing: the
// motor starts, holds itself on after the start button is released, and stops.
#include <gtest/gtest.h>

#include <string>

#include "listing_machine.h"
#include "listing_source.h"

namespace {

const std::string kSealIn =
    "Korvane0.1\n"
    "MICRO=Atmel AVR ATmega8 28-PDIP\n"
    "IO LIST\n"
    "    Xstart at 2\n"
    "    Xstop at 3\n"
    "    Ymotor at 14\n"
    "END\n"
    "END\n"
    "PROGRAM\n"
    "RUNG\n"
    "    PARALLEL\n"
    "        CONTACTS Xstart 0\n"
    "        CONTACTS Ymotor 0\n"
    "    END\n"
    "    CONTACTS Xstop 1\n"
    "    COIL Ymotor 0 0 0\n"
    "END\n";

class SealIn : public ::testing::Test {
 protected:
  explicit SealIn(ParallelBlocks blocks = ParallelBlocks::AsOr) : plc(ListingOf(kSealIn, blocks)) {}

  void Press(const char* button) { plc.SetBit(button, true); }
  void Release(const char* button) { plc.SetBit(button, false); }
  bool MotorAfterScans(int scans) {
    for (int i = 0; i < scans; ++i) plc.RunScan();
    return plc.Bit("Ymotor");
  }

  ListingMachine plc;
};

TEST_F(SealIn, StartsHoldsAndStops) {
  EXPECT_FALSE(MotorAfterScans(3)) << "the motor is off at power-up";

  Press("Xstart");
  EXPECT_TRUE(MotorAfterScans(1)) << "pressing start runs the motor";
  Release("Xstart");
  EXPECT_TRUE(MotorAfterScans(5)) << "the motor holds itself on after start is released";

  Press("Xstop");
  EXPECT_FALSE(MotorAfterScans(1)) << "pressing stop stops the motor";
  Release("Xstop");
  EXPECT_FALSE(MotorAfterScans(5)) << "the motor stays off after stop is released";

  Press("Xstart");
  Press("Xstop");
  EXPECT_FALSE(MotorAfterScans(2)) << "stop wins over start";
  Release("Xstop");
  EXPECT_TRUE(MotorAfterScans(1)) << "start held alone runs the motor again";
}

class SealInAsSeries : public SealIn {
 protected:
  SealInAsSeries() : SealIn(ParallelBlocks::AsSeries) {}
};

// Today's listing ANDs the branches: start and the motor's own contact are both needed.
TEST_F(SealInAsSeries, NeverStarts) {
  Press("Xstart");
  EXPECT_FALSE(MotorAfterScans(3));
}

}  // namespace
