// The machine itself, on listings written by hand: what each instruction does, the condition
// names after vmSub, labels, probes, and the listings it refuses at load, with their lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "listing_machine.h"
#include "machine/machine.h"
#include "vm/instruction_set.h"

namespace {

const std::string kTable =
    "\n;=== Bits Table ===\n"
    "; $carry = vmStatus:#Carry\n"
    "; $zero = vmStatus:#Zero\n"
    "; $negative = vmStatus:#Neg\n"
    "; $mcr = vmSysBits:#Mcr\n"
    "; $rung_top = vmSysBits:#RungTop\n"
    "; $Bit = vmSysBits:#Bit\n"
    "; a = $Bits0:#0\n"
    "; copy = $Bits0:#1\n"
    "; whenClear = $Bits0:#2\n"
    "; jumped = $Bits0:#3\n"
    "; last = $Bits0:#4\n"
    "; A = $Bits9:#9\n";

std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  return crlf;
}

TEST(Machine, BitInstructionsLabelsAndCommentsWithEitherLineEnd) {
  // copy := a; whenClear := 1 when a is clear; jumped := 1 unless a jump passes it; last := 1.
  const std::string code =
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
      "vmSetBit $Bits0:#4 ; \n";
  for (const std::string& listing : {code + kTable, WithCrLf(code + kTable)}) {
    for (const bool a : {false, true}) {
      ListingMachine vm(listing);
      vm.SetBit("A", a);  // upper case finds the first row, "a"
      vm.RunScan();
      EXPECT_EQ(vm.Bit("copy"), a);
      EXPECT_EQ(vm.Bit("whenClear"), !a);
      EXPECT_EQ(vm.Bit("jumped"), !a);
      EXPECT_TRUE(vm.Bit("LAST"));
    }
  }
}

// Loads A and B, subtracts, and sets bit "a" when the condition holds (skipping its clear).
std::string Compare(std::string_view a, std::string_view b, std::string_view condition) {
  return "vmSetBit $Bits0:#0 ; \nvmLoadA " + std::string(a) + " ; \nvmLoadB " + std::string(b) +
         " ; \nvmSub  ; \nvmSkipIfFlagSet " + std::string(condition) +
         " ; \nvmClearBit $Bits0:#0 ; \n" + kTable;
}

TEST(Machine, SubtractsAMinusBExactlyAndTestsTheConditions) {
  struct Case {
    const char* a;
    const char* b;
    const char* condition;
    bool holds;
  };
  const Case cases[] = {
      {"3", "5", "LE", true},   {"5", "3", "LE", false},  {"5", "5", "LEZ", true},
      {"5", "3", "GE", true},   {"3", "5", "GE", false},  {"5", "5", "GE", true},
      {"5", "3", "GT", true},   {"5", "5", "GT", false},  {"5", "5", "EQ", true},
      {"5", "6", "EQ", false},  {"3", "5", "LT", true},   {"5", "5", "LT", false},
      {"5", "3", "LT", false},  {"5", "6", "NE", true},   {"6", "5", "NE", true},
      {"5", "5", "NE", false},
      // A - B is exact: no wrap makes a large difference change its sign.
      {"2147483647", "-2147483648", "GT", true}, {"-2147483648", "1", "LE", true},
      {"-2147483648", "2147483647", "GE", false}, {"-2147483648", "2147483647", "LT", true},
      {"2147483647", "-2147483648", "LT", false}, {"-2147483648", "2147483647", "NE", true},
  };
  for (const Case& c : cases) {
    ListingMachine vm(Compare(c.a, c.b, c.condition));
    vm.RunScan();
    EXPECT_EQ(vm.Bit("a"), c.holds) << c.a << " - " << c.b << " " << c.condition;
    EXPECT_EQ(vm.Bit("$zero"), std::string(c.a) == c.b);
    EXPECT_EQ(vm.Bit("$negative"), std::stoll(c.a) < std::stoll(c.b));
  }
}

// R := A op B for the arithmetic instructions: R is loaded with 7 first, which a division by
// 0 leaves; the status bits are set beforehand by a vmSub of 0 - 1 and stay as they were.
TEST(Machine, ArithmeticWrapsTruncatesAndLeavesRUnchangedOnDivisionByZero) {
  struct Case {
    const char* instruction;
    int32_t a;
    int32_t b;
    int32_t r;
  };
  constexpr int32_t kMin = INT32_MIN;
  constexpr int32_t kMax = INT32_MAX;
  const Case cases[] = {
      {"vmAddR", 2, 3, 5},          {"vmAddR", kMax, 1, kMin},     {"vmAddR", kMin, -1, kMax},
      {"vmAddR", -5, 3, -2},        {"vmSubR", 2, 3, -1},          {"vmSubR", kMin, 1, kMax},
      {"vmSubR", kMax, -1, kMin},   {"vmSubR", 0, kMin, kMin},     {"vmMulR", 6, -7, -42},
      {"vmMulR", 65536, 65536, 0},  {"vmMulR", kMax, 2, -2},       {"vmMulR", kMin, -1, kMin},
      {"vmDivR", 7, 2, 3},          {"vmDivR", -7, 2, -3},         {"vmDivR", 7, -2, -3},
      {"vmDivR", -7, -2, 3},        {"vmDivR", 1, 2, 0},           {"vmDivR", 5, 0, 7},
      {"vmDivR", 0, 0, 7},          {"vmDivR", kMin, -1, kMin},    {"vmDivR", kMin, 1, kMin},
      {"vmDivR", kMax, -1, -kMax},  {"vmModR", 7, 3, 1},           {"vmModR", -7, 3, -1},
      {"vmModR", 7, -3, 1},         {"vmModR", -7, -3, -1},        {"vmModR", 6, 3, 0},
      {"vmModR", 5, 0, 7},          {"vmModR", kMin, -1, 0},       {"vmModR", kMin, kMax, -1},
      {"vmModR", kMax, kMin, kMax},
  };
  for (const Case& c : cases) {
    const std::string listing =
        "vmLoadA 0 ; \nvmLoadB 1 ; \nvmSub  ; \n"
        "vmLoadR 7 ; \nvmLoadA " + std::to_string(c.a) + " ; \nvmLoadB " + std::to_string(c.b) +
        " ; \n" + c.instruction + "  ; \nvmStoreR out ; \n" + kTable;
    ListingMachine vm(listing);
    vm.RunScan();
    const std::string what = std::string(c.instruction) + " " + std::to_string(c.a) + ", " +
                             std::to_string(c.b);
    EXPECT_EQ(vm.Variable("out"), c.r) << what;
    EXPECT_TRUE(vm.Bit("$negative")) << what;
    EXPECT_TRUE(vm.Bit("$carry")) << what;
    EXPECT_FALSE(vm.Bit("$zero")) << what;
  }
}

TEST(Machine, VariablesKeepTheirValuesWrapAndCompareByCase) {
  const std::string listing =
      "vmInc count ; \n"
      "vmLoadR COUNT ; the same variable\n"
      "vmStoreR copy ; \n"
      "vmLoadR 2147483647 ; \n"
      "vmStoreR big ; \n"
      "vmIncTmr big ; wraps\n"
      "vmClear gone ; \n" +
      kTable;
  ListingMachine vm(listing);
  for (int scan = 0; scan < 3; ++scan) vm.RunScan();
  EXPECT_EQ(vm.Variable("Count"), 3);
  EXPECT_EQ(vm.Variable("copy"), 3);
  EXPECT_EQ(vm.Variable("big"), -2147483647 - 1);
  EXPECT_EQ(vm.Variable("gone"), 0);
  EXPECT_THROW(vm.Variable("a"), std::out_of_range) << "a bit is no variable";
}

TEST(Machine, JumpsBack) {
  // Counts to 5 with a backward jump.
  const std::string counting =
      "vmClear n ; \n"
      "Again: vmInc n ; \n"
      "vmLoadA n ; \nvmLoadB 5 ; \nvmSub  ; \n"
      "vmSkipIfFlagSet GE ; \n"
      "vmGoto Again ; \n" +
      kTable;
  ListingMachine vm(counting);
  vm.RunScan();
  EXPECT_EQ(vm.Variable("n"), 5);
  EXPECT_EQ(vm.Raw().InstructionsExecuted(), 1u + 5 * 6 - 1);
}

// The watchdog stops a scan that runs more instructions than it allows: at the backward jump
// where the count has passed it, or at the end of the scan; the fault names the scan and the
// line. The default is the listing's instructions, a quarter more and 1,000.
TEST(Machine, TheWatchdogStopsAScanThatRunsTooLong) {
  // Loops while bit a is set: n counts the scan's passes.
  const std::string loopWhileA =
      "vmClear n ; \n"               // line 1
      "Again: vmInc n ; \n"          // line 2
      "vmSkipIfBitClear $Bits0:#0 ; \n"
      "vmGoto Again ; \n"            // line 4: the backward jump
      "vmSetBit $Bits0:#4 ; \n" +    // line 5
      kTable;
  struct Case {
    uint64_t watchdog;  // 0: the default
    int loopingScan;    // the scan from which a is set; -1: never
    bool trips;
    uint64_t scan;
    int64_t line;
  };
  const Case cases[] = {
      {0, -1, false, 0, 0},  // 4 instructions a scan
      {4, -1, false, 0, 0},  // exactly the watchdog
      {3, -1, true, 0, 5},   // below a straight pass: stopped at the end
      {0, 2, true, 2, 4},    // the default: 5 + 1 + 1000
      {1000000, 2, true, 2, 4},
      {20, 1, true, 1, 4},
  };
  for (const Case& c : cases) {
    ListingMachine vm(loopWhileA);
    EXPECT_EQ(vm.Raw().Watchdog(), 5u + 1u + 1000u);
    if (c.watchdog != 0) vm.Raw().SetWatchdog(c.watchdog);
    const std::string what = "watchdog " + std::to_string(c.watchdog) + ", looping from scan " +
                             std::to_string(c.loopingScan);
    try {
      for (int scan = 0; scan < 4; ++scan) {
        vm.SetBit("a", scan == c.loopingScan);
        vm.RunScan();
      }
      EXPECT_FALSE(c.trips) << what;
    } catch (const MachineFault& fault) {
      EXPECT_TRUE(c.trips) << what << ": " << fault.what();
      EXPECT_EQ(fault.scan, c.scan) << what;
      EXPECT_EQ(fault.line, c.line) << what;
      const std::string message = fault.what();
      EXPECT_NE(message.find("scan " + std::to_string(c.scan)), std::string::npos) << message;
      EXPECT_NE(message.find("line " + std::to_string(c.line)), std::string::npos) << message;
      // The stopped scan ran more than the watchdog allows, and not much more.
      EXPECT_GT(vm.Variable("n"), 0);
      EXPECT_LE(static_cast<uint64_t>(vm.Variable("n")) * 3,
                vm.Raw().Watchdog() + 3) << what;
    }
  }

  ListingMachine forever("Forever: vmGoto Forever ; \n" + kTable);
  EXPECT_THROW(forever.RunScan(), MachineFault);
  EXPECT_EQ(forever.Raw().InstructionsExecuted(), forever.Raw().Watchdog() + 1);
}

// Slots follow the addresses a listing names, not their numbers: storage bits far apart take
// one slot each.
TEST(Machine, StorageBitsOfAnyNumberTakeOneSlotEach) {
  const std::string listing =
      "vmSetBit $Bits33554439:#7 ; \n"
      "vmGetBit $Bits33554439:#7 ; \n"
      "vmPutBit $Bits999999999999999:#7 ; \n" +
      kTable + "; far = $Bits33554439:#7\n; farther = $Bits999999999999999:#7\n";
  ListingMachine vm(listing);
  EXPECT_EQ(vm.Decoded().BitSlots(), std::size(kSystemBits) + 6 + 2) << "the table's rows and two";
  vm.RunScan();
  EXPECT_TRUE(vm.Bit("farther"));
}

TEST(Machine, RefusesAtLoadWithTheLine) {
  struct Case {
    std::string listing;
    int64_t line;
    int64_t column;  // in characters; 0: the listing as a whole
    std::string reason;
  };
  const Case cases[] = {
      {"vmSetBit $Bits0:#0 ; \nvmFrob x ; \n" + kTable, 2, 1, "unknown instruction \"vmFrob\""},
      {"Oops : *ERROR* ELEM  vmCompile2 : COMMENT\n" + kTable, 1, 1, "unknown instruction \"Oops\""},
      {"vmSetBit $Bits7:#7 ; \n" + kTable, 1, 10, "address \"$Bits7:#7\" is not in the bits table"},
      {"\nvmGoto Nowhere ; \n" + kTable, 2, 8, "unknown label \"Nowhere\""},
      {"Twice: vmSetBit $Bits0:#0 ; \nTwice: vmSetBit $Bits0:#0 ; \n" + kTable, 2, 1, "defined twice"},
      {"vmSkipIfFlagSet lt ; \n" + kTable, 1, 17, "unknown condition \"lt\""},
      {"vmInc 5 ; \n" + kTable, 1, 7, "vmInc needs a variable, found the number 5"},
      {"vmLoadA  ; \n" + kTable, 1, 8, "vmLoadA needs a variable"},
      {"vmSub x ; \n" + kTable, 1, 7, "vmSub takes no operand"},
      {"vmGetBit  ; \n" + kTable, 1, 9, "vmGetBit needs a bit's address"},
      {"vmSetBit $Bits0:#0 ; \n", 1, 0, "no bits table"},
      {"vmStoreR x ; \nvmLoadA 99999999999 ; \n" + kTable, 2, 9, "outside the 32-bit range"},
      {"vmLoadR 2147483648 ; \n" + kTable, 1, 9, "the number 2147483648 is outside the 32-bit range"},
      {"vmLoadB -2147483649 ; \n" + kTable, 1, 9, "outside the 32-bit range"},
      {"vmStoreR 1e3 ; \n" + kTable, 1, 10, "found \"1e3\", which begins as a number"},
      {"vmLoadA -0x10 ; \n" + kTable, 1, 9, "begins as a number"},
      {"vmClear 99999999999 ; \n" + kTable, 1, 9, "begins as a number"},
      {kTable + "; ... press Enter key\n", 15, 1, "a bits-table row"},
  };
  for (const Case& c : cases) {
    try {
      Listing::Decode(c.listing);
      ADD_FAILURE() << "accepted:\n" << c.listing;
    } catch (const ListingError& error) {
      EXPECT_EQ(error.where.line, c.line) << c.listing;
      EXPECT_EQ(error.where.column, c.column) << c.listing;
      EXPECT_NE(error.where.reason.find(c.reason), std::string::npos)
          << error.where.reason << "\nexpected: " << c.reason;
    }
  }
}

// The instruction table the emitter prints from is the one the decoder reads: every row
// decodes from the form the emitter writes.
TEST(Machine, DecodesEveryInstructionOfTheTable) {
  for (const InstructionRow& row : kInstructions) {
    std::string operand;
    switch (row.operand) {
      case OperandShape::kBit: operand = "$Bits0:#0"; break;
      case OperandShape::kLabel: operand = "Here"; break;
      case OperandShape::kVariable: case OperandShape::kValue: operand = "v"; break;
      case OperandShape::kNone: break;
      case OperandShape::kCondition: operand = "GE"; break;
    }
    const std::string listing =
        std::string(row.mnemonic) + " " + operand + " ; \nHere: \n" + kTable;
    EXPECT_NO_THROW(Listing::Decode(listing)) << listing;
  }
}

// A probe sees the bit as it is when its instruction is reached, and sees nothing when a
// jump passes the instruction.
TEST(Machine, ProbesSeeTheRungStateAtAnInstruction) {
  const std::string listing =
      "vmGetBit $Bits0:#0 ; \n"          // line 1
      "vmPutBit vmSysBits:#RungTop ; \n"  // line 2
      "                            ; CONTACTS a\n"
      "vmSkipIfBitSet $Bits0:#1 ; \n"    // line 4
      "vmClearBit vmSysBits:#RungTop ; \n"
      "vmSkipIfBitClear $Bits0:#0 ; \n"
      "vmGoto End ; \n"
      "vmSetBit $Bits0:#4 ; \n"          // line 8: reached only while a is clear
      "End: \n" +
      kTable;
  ListingMachine vm(listing);
  const Listing& decoded = vm.Decoded();
  const uint32_t rungTop = decoded.FindBit("$rung_top")->slot;
  const uint32_t atContact = vm.Raw().AddProbe(decoded.InstructionAtLine(3), rungTop);
  const uint32_t afterContact = vm.Raw().AddProbe(decoded.InstructionAtLine(6), rungTop);
  const uint32_t skipped = vm.Raw().AddProbe(decoded.InstructionAtLine(8), rungTop);
  const uint32_t atEnd = vm.Raw().AddProbe(decoded.InstructionAtLine(9), rungTop);
  EXPECT_EQ(decoded.InstructionAtLine(9), decoded.InstructionCount());

  vm.SetBit("a", true);
  vm.SetBit("copy", false);
  vm.RunScan();
  EXPECT_EQ(vm.Raw().Probe(atContact), Machine::ProbeValue::kOn);
  EXPECT_EQ(vm.Raw().Probe(afterContact), Machine::ProbeValue::kOff);
  EXPECT_EQ(vm.Raw().Probe(skipped), Machine::ProbeValue::kNotReached);
  EXPECT_EQ(vm.Raw().Probe(atEnd), Machine::ProbeValue::kOff);
  EXPECT_FALSE(vm.Bit("last"));

  vm.SetBit("a", false);
  vm.RunScan();
  EXPECT_EQ(vm.Raw().Probe(atContact), Machine::ProbeValue::kOff);
  EXPECT_EQ(vm.Raw().Probe(skipped), Machine::ProbeValue::kOff);
  EXPECT_TRUE(vm.Bit("last")) << "the probed instruction still ran";
}

}  // namespace
