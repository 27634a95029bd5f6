// Bits table of the VM compiler: predefined rows, "$Bits" allocation, one-shot names, lookups
// that ignore letter case, the table dump, and the label and symbol counters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/line_writer.h"
#include "vm/vm_bit_info.h"
#include "vm/vm_compiler.h"

namespace {

// The using-declarations make FindBit1 and IsBitAllocated callable from the tests through this
// subclass; nothing else is changed.
class TestableVm : public VM_COMPILER {
 public:
  using VM_COMPILER::VM_COMPILER;
  using VM_COMPILER::FindBit1;
  using VM_COMPILER::IsBitAllocated;
};

// Anything vmc itself prints goes to `sink`, while Dump writes into a sink of its own, so the
// dumped table is never mixed with other output.
class VmBitsTable : public ::testing::Test {
 protected:
  std::string Dump() {
    StringSink dumpSink;
    {
      // sw lives only in the inner block, so it is finished with before dumpSink.text is read.
      LineWriter sw(dumpSink);
      vmc.DumpBitsTable(sw);
    }
    return dumpSink.text;
  }

  std::string Assembly(std::string_view name) { return std::string(vmc.BitAssemblyName(name)); }

  StringSink sink;
  LineWriter out{sink};
  TestableVm vmc{out};
};

// Ends each line with CR LF, the line end the dump is written with here.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  return text;
}

// What Reset puts in the table: the heading, then these six rows in this order.
const std::vector<std::string> kPredefinedDump = {
    ";=== Bits Table ===",
    "; $carry = vmStatus:#Carry",
    "; $zero = vmStatus:#Zero",
    "; $negative = vmStatus:#Neg",
    "; $mcr = vmSysBits:#Mcr",
    "; $rung_top = vmSysBits:#RungTop",
    "; $Bit = vmSysBits:#Bit",
};

TEST_F(VmBitsTable, DumpRightAfterResetListsThePredefinedRows) {
  vmc.Reset();
  EXPECT_EQ(Dump(), Lines(kPredefinedDump));
}

// Without a Reset the table has no rows, not even the predefined ones. A lookup then gives the
// error text instead of failing in another way.
TEST_F(VmBitsTable, EmptyUntilReset) {
  EXPECT_EQ(Dump(), Lines({";=== Bits Table ==="}));
  EXPECT_EQ(Assembly("$mcr"), "*ERROR* unknow bit $mcr");
  EXPECT_FALSE(vmc.IsBitAllocated("$carry"));
}

// Reset drops both allocated rows and rows given with AddBitInfo, and leaves only the predefined
// ones.
TEST_F(VmBitsTable, ResetForgetsEverythingEnteredBefore) {
  vmc.Reset();
  vmc.AllocateBit("Lamp");
  vmc.AddBitInfo("In1", "PORTA:#0");
  EXPECT_EQ(Assembly("Lamp"), "$Bits0:#0");
  EXPECT_EQ(Assembly("In1"), "PORTA:#0");
  vmc.Reset();
  EXPECT_EQ(Assembly("Lamp"), "*ERROR* unknow bit Lamp");
  EXPECT_EQ(Assembly("In1"), "*ERROR* unknow bit In1");
  EXPECT_EQ(Dump(), Lines(kPredefinedDump));
}

// The n-th allocated bit goes to byte n / 8, bit n % 8. For example, the ninth name "I" has n = 8
// and lands on $Bits1:#0.
TEST_F(VmBitsTable, AllocationFillsEightBitsPerByteInOrder) {
  vmc.Reset();
  const char* const names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
  for (const char* name : names) vmc.AllocateBit(name);

  std::vector<std::string> expected = kPredefinedDump;
  for (int n = 0; n < 9; ++n) {
    const std::string assembly = "$Bits" + std::to_string(n / 8) + ":#" + std::to_string(n % 8);
    EXPECT_EQ(Assembly(names[n]), assembly);
    expected.push_back(std::string("; ") + names[n] + " = " + assembly);
  }
  EXPECT_EQ(Assembly("H"), "$Bits0:#7");
  EXPECT_EQ(Assembly("I"), "$Bits1:#0");
  EXPECT_EQ(Dump(), Lines(expected));
}

// A name already present, in any letter case and however it got there, adds no row and takes no
// bit number. So "Y" gets bit 1, right after X's bit 0.
TEST_F(VmBitsTable, NameAlreadyPresentUsesNoNumber) {
  vmc.Reset();
  vmc.AddBitInfo("Start", "PORTB:#2");
  vmc.AllocateBit("X");
  const size_t rows = vmc.BitCount();
  for (const char* present : {"$MCR", "$Bit", "x", "X", "START"}) {
    vmc.AllocateBit(present);
    EXPECT_EQ(vmc.BitCount(), rows) << present;
  }
  vmc.AllocateBit("Y");
  EXPECT_EQ(Assembly("Y"), "$Bits0:#1");
  EXPECT_EQ(Assembly("$mcr"), "vmSysBits:#Mcr");
  EXPECT_EQ(Assembly("start"), "PORTB:#2");
}

// Bit numbers follow the order of allocation: Lamp 0, $Lamp_antiglitch 1, the three one-shots 2 to
// 4, and Motor 5. In1 came from AddBitInfo and used no bit number.
TEST_F(VmBitsTable, SecondResetReproducesTheSameNames) {
  const auto allocate = [this] {
    vmc.AddBitInfo("In1", "PORTA:#0");
    vmc.AllocateBit("Lamp");
    vmc.AllocateBit("$Lamp_antiglitch");
    std::vector<std::string> names = {vmc.AllocateBitOneShot("StoreOSR"),
                                      vmc.AllocateBitOneShot("StoreOSR"),
                                      vmc.AllocateBitOneShot("Cnt")};
    vmc.AllocateBit("Motor");
    return names;
  };
  vmc.Reset();
  const std::vector<std::string> firstNames = allocate();
  const std::string firstDump = Dump();
  vmc.Reset();
  EXPECT_EQ(Dump(), Lines(kPredefinedDump));
  EXPECT_EQ(allocate(), firstNames);
  EXPECT_EQ(Dump(), firstDump);
  EXPECT_EQ(firstNames, (std::vector<std::string>{"$StoreOSR_0", "$StoreOSR_1", "$Cnt_0"}));
  EXPECT_EQ(Assembly("Motor"), "$Bits0:#5");
}

TEST_F(VmBitsTable, OneShotNamesCountUpPerPrefix) {
  vmc.Reset();
  EXPECT_EQ(vmc.AllocateBitOneShot("StoreOSF"), "$StoreOSF_0");
  EXPECT_EQ(vmc.AllocateBitOneShot("StoreOSF"), "$StoreOSF_1");
  // Six predefined rows plus the two one-shots.
  EXPECT_EQ(vmc.BitCount(), 8u);
  EXPECT_EQ(Assembly("$StoreOSF_0"), "$Bits0:#0");
  EXPECT_EQ(Assembly("$StoreOSF_1"), "$Bits0:#1");
}

// A one-shot name taken by AddBitInfo is skipped but uses no bit, so $StoreOSR_1 still gets bit 0.
TEST_F(VmBitsTable, OneShotSkipsNamesTakenByAnyMeans) {
  vmc.Reset();
  vmc.AddBitInfo("$StoreOSR_0", "PORTC:#1");
  EXPECT_EQ(vmc.AllocateBitOneShot("StoreOSR"), "$StoreOSR_1");
  EXPECT_EQ(Assembly("$StoreOSR_1"), "$Bits0:#0");
  EXPECT_EQ(Assembly("$StoreOSR_0"), "PORTC:#1");

  // Names taken after the prefix has been used are skipped too.
  vmc.AllocateBit("$StoreOSR_2");
  vmc.AddBitInfo("$storeosr_4", "PORTC:#2");
  // _2 was taken by AllocateBit at bit 1, and _4 was taken in another letter case, so the next
  // names are _3 at bit 2 and _5 at bit 3.
  EXPECT_EQ(vmc.AllocateBitOneShot("StoreOSR"), "$StoreOSR_3");
  EXPECT_EQ(vmc.AllocateBitOneShot("StoreOSR"), "$StoreOSR_5");
  EXPECT_EQ(Assembly("$StoreOSR_5"), "$Bits0:#3");
}

// The three spellings of cnt share one numbering, and each name keeps the spelling it was asked
// with. The two zähler spellings likewise share one. Bits 0 to 3 go to cnt_1, Cnt_2, CNT_3 and
// zähler_0, which leaves bit 4 for ZÄHLER_1.
TEST_F(VmBitsTable, OneShotNamesCollideWithoutRegardToCase) {
  vmc.Reset();
  vmc.AddBitInfo("$CNT_0", "PORTD:#0");
  EXPECT_EQ(vmc.AllocateBitOneShot("cnt"), "$cnt_1");
  EXPECT_EQ(vmc.AllocateBitOneShot("Cnt"), "$Cnt_2");
  EXPECT_EQ(vmc.AllocateBitOneShot("CNT"), "$CNT_3");
  EXPECT_EQ(vmc.AllocateBitOneShot("zähler"), "$zähler_0");
  EXPECT_EQ(vmc.AllocateBitOneShot("ZÄHLER"), "$ZÄHLER_1");
  EXPECT_EQ(Assembly("$ZäHLER_1"), "$Bits0:#4");
}

// One-shot names no program spelled are made without a lookup; asked for by text later, they
// are the same bits, and a name of their form taken by text is skipped from then on.
TEST_F(VmBitsTable, OneShotNamesMadeDirectlyAreFoundByText) {
  vmc.Reset();
  EXPECT_EQ(vmc.AllocateBitOneShot("P"), "$P_0");
  EXPECT_EQ(vmc.AllocateBitOneShot("p"), "$p_1");
  EXPECT_EQ(Assembly("$p_0"), "$Bits0:#0");
  EXPECT_EQ(Assembly("$P_1"), "$Bits0:#1");
  // Allocating $P_1 again by text finds the one-shot row, so the count stays at 6 + 2 = 8.
  vmc.AllocateBit("$P_1");
  EXPECT_EQ(vmc.BitCount(), 8u);
  // $p_2 takes bit 2 by text, so the next one-shot of P skips to _3 at bit 3.
  vmc.AllocateBit("$p_2");
  EXPECT_EQ(vmc.AllocateBitOneShot("P"), "$P_3");
  EXPECT_EQ(Assembly("$P_2"), "$Bits0:#2");
  EXPECT_EQ(Assembly("$P_3"), "$Bits0:#3");
  // Suffixes in any other spelling are other names.
  EXPECT_FALSE(vmc.IsBitAllocated("$P_03"));
  EXPECT_FALSE(vmc.IsBitAllocated("$P_3_"));
}

// A one-shot name given as a prefix gets another "$" in front and "_n" after it. Its numbering is
// separate from that of the prefix it came from.
TEST_F(VmBitsTable, AOneShotNameServesAsAPrefixItself) {
  vmc.Reset();
  EXPECT_EQ(vmc.AllocateBitOneShot("Q"), "$Q_0");
  EXPECT_EQ(vmc.AllocateBitOneShot("$Q_0"), "$$Q_0_0");
  EXPECT_EQ(Assembly("$$q_0_0"), "$Bits0:#1");
  vmc.AllocateBit("$$Q_0_1");
  // $$Q_0_1 is already taken, so the next name of this prefix is _2, while Q's own numbering
  // simply goes on at _1.
  EXPECT_EQ(vmc.AllocateBitOneShot("$q_0"), "$$q_0_2");
  EXPECT_EQ(vmc.AllocateBitOneShot("Q"), "$Q_1");
  vmc.Reset();
  // After the Reset, bits are handed out in call order, whichever prefix comes first.
  EXPECT_EQ(vmc.AllocateBitOneShot("$Q_0"), "$$Q_0_0");
  EXPECT_EQ(vmc.AllocateBitOneShot("Q"), "$Q_0");
  EXPECT_EQ(Assembly("$$Q_0_0"), "$Bits0:#0");
  EXPECT_EQ(Assembly("$Q_0"), "$Bits0:#1");
}

// Reset restarts the numbering, so the same prefix gets _0 and bit 0 again.
TEST_F(VmBitsTable, ResetRestartsOneShotNumbering) {
  vmc.Reset();
  vmc.AllocateBitOneShot("StoreOSF");
  vmc.AllocateBitOneShot("StoreOSF");
  vmc.Reset();
  EXPECT_EQ(vmc.AllocateBitOneShot("StoreOSF"), "$StoreOSF_0");
  EXPECT_EQ(Assembly("$StoreOSF_0"), "$Bits0:#0");
}

// One-shot suffixes are decimal, so _10 follows _9.
TEST_F(VmBitsTable, ManyAndInterleavedOneShotsKeepTheirNumbering) {
  vmc.Reset();
  std::vector<std::string> got;
  for (int i = 0; i < 11; ++i) got.push_back(vmc.AllocateBitOneShot("StoreOSR"));
  EXPECT_EQ(got[9], "$StoreOSR_9");
  EXPECT_EQ(got[10], "$StoreOSR_10");

  // A prefix that ends like another's names keeps a numbering of its own.
  const char* const prefixes[] = {"C1", "StoreOSF", "C1", "C1_1", "StoreOSF", "C1", "StoreOSR"};
  // "C1_1" is a prefix of its own, so it gets $C1_1_0. Meanwhile C1's numbering reaches _2 without
  // skipping anything, because "$C1_1_0" is not one of C1's names.
  const char* const expected[] = {"$C1_0",   "$StoreOSF_0", "$C1_1",      "$C1_1_0",
                                  "$StoreOSF_1", "$C1_2",   "$StoreOSR_11"};
  for (size_t i = 0; i < std::size(prefixes); ++i) {
    EXPECT_EQ(vmc.AllocateBitOneShot(prefixes[i]), expected[i]) << i;
  }
  // 11 + 7 allocations: the last one is number 17, bit 1 of byte 2.
  EXPECT_EQ(Assembly("$StoreOSR_11"), "$Bits2:#1");
}

// The last name has number 199999 and the table has 6 + 200000 rows. That bit is 199999 / 8 =
// 24999, bit 7, and it is found through the lower-case spelling.
TEST_F(VmBitsTable, OneShotOfOnePrefixScalesToManyNames) {
  vmc.Reset();
  constexpr int kCount = 200000;
  std::string last;
  for (int i = 0; i < kCount; ++i) last = vmc.AllocateBitOneShot("StoreOSR");
  EXPECT_EQ(last, "$StoreOSR_199999");
  EXPECT_EQ(vmc.BitCount(), 6u + kCount);
  EXPECT_EQ(Assembly("$storeosr_199999"), "$Bits24999:#7");
}

// AddBitInfo does not reject duplicates, so all three rows appear in the dump. A lookup gives the
// first matching row in table order, which is why $MCR still resolves to the predefined row.
TEST_F(VmBitsTable, DuplicatesFromAddBitInfoAreListedAndFirstWins) {
  vmc.Reset();
  vmc.AddBitInfo("In1", "PORTA:#0");
  vmc.AddBitInfo("IN1", "PORTB:#3");
  vmc.AddBitInfo("$MCR", "PORTB:#4");
  std::vector<std::string> expected = kPredefinedDump;
  expected.push_back("; In1 = PORTA:#0");
  expected.push_back("; IN1 = PORTB:#3");
  expected.push_back("; $MCR = PORTB:#4");
  EXPECT_EQ(Dump(), Lines(expected));

  EXPECT_EQ(Assembly("in1"), "PORTA:#0");
  EXPECT_EQ(Assembly("IN1"), "PORTA:#0");
  EXPECT_EQ(Assembly("$MCR"), "vmSysBits:#Mcr");
  // FindBit1 returns the matching row itself or nullptr, and the row keeps the spelling it was
  // stored with.
  const VM_BIT_INFO* found = vmc.FindBit1("iN1");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->BitName(), "In1");
  EXPECT_EQ(found->AssemblyName(), "PORTA:#0");
  EXPECT_EQ(vmc.FindBit1("In2"), nullptr);
}

// A name as stored, a spelling to look up, and whether that spelling must match.
struct LookupCase {
  const char* stored;
  const char* asked;
  bool found;
};

// Unicode simple uppercase mapping, the same in every locale.
const LookupCase kLookupCases[] = {
    {"$rung_top", "$RUNG_TOP", true},
    {"$rung_top", "$Rung_Top", true},
    {"$rung_top", "$rung_top ", false},
    {"äpfel", "ÄPFEL", true},
    {"äpfel", "APFEL", false},
    {"ÿ", "Ÿ", true},          // U+00FF maps outside Latin-1, to U+0178
    {"µs", "ΜS", true},        // micro sign maps to Greek capital mu
    {"σ", "ς", true},          // both sigmas map to one capital
    {"straße", "STRASSE", false},  // sharp s has no simple uppercase
    {"straße", "STRAßE", true},
    {"ı", "I", true},          // dotless i maps to I
    {"i", "İ", false},         // no Turkish rule
    {"\xFF" "a", "\xFF" "A", true},  // bytes that are not UTF-8 compare as they are
    {"\xFF", "\xFE", false},
    {"Conveyor_belt_main_drive_overload_relay_ok", "Conveyor_belt_main_drive_overload_relay_no", false},
    {"Conveyor_belt_main_drive_overload_relay_ok", "CONVEYOR_BELT_MAIN_DRIVE_OVERLOAD_RELAY_OK", true},
    {"Conveyor_belt_main_drive_overload_protection_ok", "CONVEYOR_BELT_MAIN_DRIVE_OVERLOAD_PROTECTION_OK",
     true},
    {"Conveyor_belt_main_drive_overload_protection_ok", "Conveyor_belt_main_drive_overload_protection_no",
     false},
};

// BitAssemblyName, IsBitAllocated and VM_BIT_INFO::Match must all agree on every pair.
TEST_F(VmBitsTable, LookupIgnoresLetterCase) {
  for (const LookupCase& c : kLookupCases) {
    StringSink localSink;
    LineWriter localOut(localSink);
    TestableVm local(localOut);  // no Reset: the one added row is the whole table
    local.AddBitInfo(c.stored, "P:#1");
    // The stored spelling is looked up first, so the asked one is never the first lookup.
    EXPECT_EQ(local.BitAssemblyName(c.stored), "P:#1") << c.stored;
    const std::string expected = c.found ? "P:#1" : std::string("*ERROR* unknow bit ") + c.asked;
    EXPECT_EQ(local.BitAssemblyName(c.asked), expected) << c.stored << " / " << c.asked;
    EXPECT_EQ(local.IsBitAllocated(c.asked), c.found) << c.stored << " / " << c.asked;
    EXPECT_EQ(VM_BIT_INFO(c.stored, "P:#1").Match(c.asked), c.found) << c.stored << " / " << c.asked;
  }
}

// An unknown name returns the error text but writes nothing to `out` and adds no row, so the count
// stays at the six predefined rows.
TEST_F(VmBitsTable, UnknownBitGivesTheErrorTextAndPrintsNothing) {
  vmc.Reset();
  EXPECT_EQ(Assembly("$RUNG_TOP"), "vmSysBits:#RungTop");
  EXPECT_EQ(Assembly("Q9"), "*ERROR* unknow bit Q9");
  EXPECT_EQ(Assembly(""), "*ERROR* unknow bit ");
  out.Flush();
  EXPECT_EQ(sink.text, "");
  EXPECT_EQ(vmc.BitCount(), 6u);
}

// All prefixes share one label counter, printed in lower-case hex: call 10 gives "a", call 15
// gives "f" and call 16 gives "10". Two Resets leave the counter alone, so the next call is 17,
// printed "11".
TEST_F(VmBitsTable, LabelsShareOneHexCounterThatResetKeeps) {
  std::vector<std::string> labels = {vmc.GenLabelOneShot("TON_Lbl").Text(),
                                     vmc.GenLabelOneShot("TON_End").Text()};
  for (int i = 0; i < 8; ++i) labels.push_back(vmc.GenLabelOneShot("L").Text());
  labels.push_back(vmc.GenLabelOneShot("CTC_End").Text());
  EXPECT_EQ(labels[0], "TON_Lbl0");
  EXPECT_EQ(labels[1], "TON_End1");
  EXPECT_EQ(labels[9], "L9");
  EXPECT_EQ(labels[10], "CTC_Enda");
  for (int i = 0; i < 4; ++i) vmc.GenLabelOneShot("L");
  EXPECT_EQ(vmc.GenLabelOneShot("OSF_End").Text(), "OSF_Endf");
  EXPECT_EQ(vmc.GenLabelOneShot("EQU_End").Text(), "EQU_End10");

  vmc.Reset();
  vmc.Reset();
  EXPECT_EQ(vmc.GenLabelOneShot("MOVE_End").Text(), "MOVE_End11");
  // Labels are not bits.
  EXPECT_FALSE(vmc.IsBitAllocated("MOVE_End11"));
}

// Symbols have a counter of their own, so the earlier label does not move them off 0. They are
// also printed in hex, Reset does not restart them, and they add no bit rows.
TEST_F(VmBitsTable, SymbolsCountOnTheirOwnAndAllocateNothing) {
  vmc.GenLabelOneShot("TON_Lbl");
  vmc.Reset();
  std::vector<std::string> symbols;
  for (int i = 0; i < 17; ++i) symbols.push_back(vmc.GenSymbOneShot());
  EXPECT_EQ(symbols[0], "$oneShot_0");
  EXPECT_EQ(symbols[10], "$oneShot_a");
  EXPECT_EQ(symbols[16], "$oneShot_10");
  EXPECT_EQ(vmc.BitCount(), 6u);
  vmc.Reset();
  EXPECT_EQ(vmc.GenSymbOneShot(), "$oneShot_11");
}

// With no label stacked, PopLabel returns the error text and clears NeedsToPopLabel. It does the
// same on a second call and prints nothing either time.
TEST_F(VmBitsTable, PopLabelOnEmptyStackReturnsTheErrorText) {
  vmc.NeedsToPopLabel = true;
  EXPECT_EQ(vmc.PopLabel(), "*ERROR* nested if else endif");
  EXPECT_FALSE(vmc.NeedsToPopLabel);
  EXPECT_EQ(vmc.PopLabel(), "*ERROR* nested if else endif");
  out.Flush();
  EXPECT_EQ(sink.text, "");
}

}  // namespace
