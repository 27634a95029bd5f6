// Forcing in the machine: a forced bit or variable holds its value against the program and
// against the inputs every scan, is read as forced by the code, and goes back to the program
// from the scan after its release.
#include <gtest/gtest.h>

#include <string>

#include "listing_machine.h"
#include "machine/machine.h"

namespace {

const std::string kTable =
    "\n;=== Bits Table ===\n"
    "; $carry = vmStatus:#Carry\n"
    "; $zero = vmStatus:#Zero\n"
    "; $negative = vmStatus:#Neg\n"
    "; $mcr = vmSysBits:#Mcr\n"
    "; $rung_top = vmSysBits:#RungTop\n"
    "; $Bit = vmSysBits:#Bit\n"
    "; Xa = PortD:#2\n"
    "; Ylamp = PortB:#1\n"
    "; seen = $Bits0:#0\n"
    "; set = $Bits0:#1\n"
    "; equal = $Bits0:#2\n";

// Ylamp := Xa, then seen := Ylamp (what a later contact on the lamp reads), set := 1; the
// counter n counts scans, v := 5 and w is cleared; equal := 1 when 3 - 3 leaves $zero set.
const std::string kProgram =
    "vmGetBit PortD:#2 ; \n"
    "vmPutBit PortB:#1 ; \n"
    "vmSkipIfBitSet PortB:#1 ; \n"
    "vmClearBit $Bits0:#0 ; \n"
    "vmSkipIfBitClear PortB:#1 ; \n"
    "vmSetBit $Bits0:#0 ; \n"
    "vmSetBit $Bits0:#1 ; \n"
    "vmInc n ; \n"
    "vmLoadR 5 ; \n"
    "vmStoreR v ; \n"
    "vmClear w ; \n"
    "vmLoadA 3 ; \nvmLoadB 4 ; \nvmSub  ; \n"
    "vmClearBit $Bits0:#2 ; \n"
    "vmSkipIfFlagSet NE ; \n"
    "vmSetBit $Bits0:#2 ; \n" +
    kTable;

Watched Bit(const Listing& listing, const char* name) { return *listing.FindBit(name); }
Watched Variable(const Listing& listing, const char* name) { return *listing.FindVariable(name); }

TEST(Forcing, AForcedOutputHoldsAgainstTheProgramAndIsReadAsForced) {
  ListingMachine vm(kProgram);
  Machine& machine = vm.Raw();
  const Watched lamp = Bit(vm.Decoded(), "Ylamp");
  vm.SetBit("Xa", false);
  machine.Force(lamp, 1);
  for (int scan = 0; scan < 3; ++scan) {
    vm.RunScan();
    EXPECT_TRUE(vm.Bit("Ylamp")) << "the program would clear it in scan " << scan;
    EXPECT_TRUE(vm.Bit("seen")) << "a contact after the coil reads the forced value";
  }
  EXPECT_TRUE(machine.IsForced(lamp));

  // Forced to 0 while the program would set it; the forced value changes at once.
  vm.SetBit("Xa", true);
  machine.Force(lamp, 0);
  EXPECT_FALSE(vm.Bit("Ylamp"));
  vm.RunScan();
  EXPECT_FALSE(vm.Bit("Ylamp"));
  EXPECT_FALSE(vm.Bit("seen"));

  // Released: it keeps its value until the next scan writes it.
  machine.Release(lamp);
  EXPECT_FALSE(machine.IsForced(lamp));
  EXPECT_FALSE(vm.Bit("Ylamp"));
  vm.RunScan();
  EXPECT_TRUE(vm.Bit("Ylamp"));
  EXPECT_TRUE(vm.Bit("seen"));
}

TEST(Forcing, AForcedInputHoldsAgainstWhatIsLatched) {
  ListingMachine vm(kProgram);
  const Watched input = Bit(vm.Decoded(), "Xa");
  vm.Raw().Force(input, 7);  // any value but 0 is 1
  vm.SetBit("Xa", false);
  vm.RunScan();
  EXPECT_TRUE(vm.Bit("Xa"));
  EXPECT_TRUE(vm.Bit("Ylamp"));
  vm.Raw().Release(input);
  vm.SetBit("Xa", false);
  vm.RunScan();
  EXPECT_FALSE(vm.Bit("Ylamp"));
}

TEST(Forcing, ForcedVariablesHoldAgainstIncrementStoreAndClear) {
  ListingMachine vm(kProgram);
  Machine& machine = vm.Raw();
  const Listing& listing = vm.Decoded();
  machine.Force(Variable(listing, "n"), 100);
  machine.Force(Variable(listing, "V"), -7);
  machine.Force(Variable(listing, "w"), 42);
  machine.SetValue(Variable(listing, "w"), 0);
  for (int scan = 0; scan < 3; ++scan) vm.RunScan();
  EXPECT_EQ(vm.Variable("n"), 100);
  EXPECT_EQ(vm.Variable("v"), -7);
  EXPECT_EQ(vm.Variable("w"), 42);

  machine.Release(Variable(listing, "n"));
  vm.RunScan();
  EXPECT_EQ(vm.Variable("n"), 101) << "counts on from the forced value";
  EXPECT_EQ(vm.Variable("v"), -7);

  machine.ReleaseAll();
  vm.RunScan();
  EXPECT_EQ(vm.Variable("n"), 102);
  EXPECT_EQ(vm.Variable("v"), 5);
  EXPECT_EQ(vm.Variable("w"), 0);
}

// The machine's own bits can be forced too: a status bit holds against vmSub while the others
// are still set by it, and $Bit holds against vmGetBit.
TEST(Forcing, StatusBitsAndTheAccumulator) {
  ListingMachine vm(kProgram);
  Machine& machine = vm.Raw();
  vm.RunScan();
  EXPECT_FALSE(vm.Bit("equal"));
  EXPECT_TRUE(vm.Bit("$negative"));
  machine.Force(Bit(vm.Decoded(), "$zero"), 1);
  machine.Force(Bit(vm.Decoded(), "$negative"), 0);
  vm.RunScan();
  EXPECT_TRUE(vm.Bit("equal")) << "NE reads the forced $zero";
  EXPECT_FALSE(vm.Bit("$negative"));
  EXPECT_TRUE(vm.Bit("$carry")) << "3 < 4 as unsigned: the unforced status bit is still set";

  machine.Force(Bit(vm.Decoded(), "$Bit"), 1);
  vm.SetBit("Xa", false);
  vm.RunScan();
  EXPECT_TRUE(vm.Bit("Ylamp")) << "vmPutBit copies the forced $Bit";
}

// Probes see what runs with forcing in place, and forcing after probes keeps them.
TEST(Forcing, ProbesKeepWorking) {
  ListingMachine vm(kProgram);
  Machine& machine = vm.Raw();
  const Listing& listing = vm.Decoded();
  const uint32_t lamp = listing.FindBit("Ylamp")->slot;
  const uint32_t afterCoil = machine.AddProbe(2, lamp);
  vm.SetBit("Xa", false);
  vm.RunScan();
  EXPECT_EQ(machine.Probe(afterCoil), Machine::ProbeValue::kOff);
  machine.Force(Bit(listing, "Ylamp"), 1);
  vm.RunScan();
  EXPECT_EQ(machine.Probe(afterCoil), Machine::ProbeValue::kOn);
  const uint32_t atEnd = machine.AddProbe(static_cast<uint32_t>(listing.InstructionCount()), lamp);
  vm.RunScan();
  EXPECT_EQ(machine.Probe(atEnd), Machine::ProbeValue::kOn);
  EXPECT_EQ(machine.Probe(afterCoil), Machine::ProbeValue::kOn);
}

}  // namespace
