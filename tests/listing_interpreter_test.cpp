// The listing interpreter itself: what each bit instruction does, labels before instructions
// and comment lines, name lookup through the bits table, and the listings it must refuse.
#include <gtest/gtest.h>

#include <string>

#include "listing_interpreter.h"

namespace {

// The bits table every case below shares. "A" repeats "a" in another case: the first row wins.
const std::string kBitsTable =
    ";=== Bits Table ===\n"
    "; $Bit = vmSysBits:#Bit\n"
    "; a = $Bits0:#0\n"
    "; copy = $Bits0:#1\n"
    "; whenClear = $Bits0:#2\n"
    "; jumped = $Bits0:#3\n"
    "; last = $Bits0:#4\n"
    "; A = $Bits9:#9\n";

// copy := a; whenClear := 1 when a is clear; jumped := 1 unless a jump passes it; last := 1.
const std::string kCode =
    "                            ; a comment line\n"
    "vmGetBit $Bits0:#0 ; \n"
    "vmPutBit $Bits0:#1 ; copy\n"
    "vmSkipIfBitSet $Bits0:#0 ; \n"
    "vmSetBit $Bits0:#2 ; \n"
    "vmSkipIfBitClear $Bits0:#0 ; \n"
    "vmGoto Past ; over the next line\n"
    "vmSetBit $Bits0:#3 ; \n"
    "Past:                             ; a label before a comment line\n"
    "Other: vmClearBit $Bits0:#4 ; \n"
    "vmSetBit $Bits0:#4 ; \n"
    "\n";

std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  return crlf;
}

TEST(ListingInterpreter, BitInstructionsWithEitherLineEnd) {
  for (const std::string& listing : {kCode + kBitsTable, WithCrLf(kCode + kBitsTable)}) {
    for (const bool a : {false, true}) {
      ListingInterpreter vm(listing);
      vm.SetBit("A", a);  // upper case finds the row of "a"
      vm.RunScan();
      EXPECT_EQ(vm.Bit("a"), a);
      EXPECT_EQ(vm.Bit("COPY"), a);
      EXPECT_EQ(vm.Bit("whenClear"), !a);
      EXPECT_EQ(vm.Bit("jumped"), !a);
      EXPECT_TRUE(vm.Bit("last"));
    }
  }
}

TEST(ListingInterpreter, RefusesWhatItCannotRun) {
  struct Case {
    std::string listing;
    std::string reason;
  };
  const Case cases[] = {
      {"vmLoadA Va ; \n" + kBitsTable, "outside the bit subset"},
      {"Oops : *ERROR* ELEM  vmCompile2 : COMMENT\n" + kBitsTable, "not an instruction line"},
      {"vmGetBit *ERROR* unknow bit q ; \n" + kBitsTable, "not one word"},
      {"vmSetBit $Bits7:#7 ; \n" + kBitsTable, "not in the bits table"},
      {"vmGoto Nowhere ; \n" + kBitsTable, "unknown label"},
      {"Again: vmSetBit $Bits0:#0 ; \nvmGoto Again ; \n" + kBitsTable, "could loop"},
      {"Twice: vmSetBit $Bits0:#0 ; \nTwice: vmSetBit $Bits0:#0 ; \n" + kBitsTable, "twice"},
      {kCode, "no bits table"},
      {kCode + kBitsTable + "; ... press Enter key\n", "not a bits table row"},
  };
  for (const Case& c : cases) {
    try {
      ListingInterpreter vm(c.listing);
      ADD_FAILURE() << "accepted:\n" << c.listing;
    } catch (const ListingError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
          << error.what() << "\nexpected: " << c.reason;
    }
  }
}

TEST(ListingInterpreter, UnknownBitNameIsAnError) {
  ListingInterpreter vm(kCode + kBitsTable);
  EXPECT_THROW(vm.Bit("nosuch"), ListingError);
  EXPECT_THROW(vm.SetBit("nosuch", true), ListingError);
}

}  // namespace
