// The VM listing each element compiles to: contacts, coils, open, short, the three timers,
// counter, one-shots, move, compare, the rung and block structure and the I/O addresses.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "elements/plc.h"
#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/move.h"
#include "elements/timers.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "vm/vm_compiler.h"

#include "tests/test_support.h"
namespace {

using Lines = std::vector<std::string>;

// Comment lines of the listing start with 28 blanks and "; ".
std::string C(std::string_view text) { return std::string(28, ' ') + "; " + std::string(text); }

// Fixture holding one compiler whose listing is collected in a string sink. Each test compiles
// elements or a loaded project, then compares the listing (split at CRLF) and the rows the
// compiler added to its bits table.
class Compile : public testing::Test {
 protected:
  // Every compiler in this file gets Mnemo0_1 and then Reset before it compiles; the loop tests
  // that build their own compiler repeat the same pair in the same order.
  void SetUp() override {
    vmc.Mnemo0_1();
    vmc.Reset();
  }

  // The reader reports to the console under the name "blink.ld". Tests assert the returned result
  // before compiling, so a project that fails to load stops the test there.
  bool Load(std::string content) {
    LineReader sr(std::move(content), console, "blink.ld");
    return plc.LoadFromLines(sr);
  }
  // Compiles one element on the rung state bit, as a rung hands it to its children.
  void Run(const ELEM& element) { element.vmCompile2(vmc, vmc.RungTop()); }
  // Flushes before splitting so every line written so far has reached the sink; the result holds
  // everything since the last ClearListing.
  Lines Listing() {
    listing.Flush();
    return SplitCrLf(listingSink.text);
  }
  // Empties only the text. The compiler keeps its label counter and its allocated bits, which is
  // why a second timer after a clear is numbered TON_Lbl2 or TOF_Lbl2, not 0.
  void ClearListing() {
    listing.Flush();
    listingSink.text.clear();
  }
  // The rows after the six predefined ones.
  Lines AddedBitRows() const {
    // The bits table is dumped into a sink of its own, and the inner braces end that writer before
    // its text is read.
    StringSink sink;
    {
      LineWriter sw(sink);
      vmc.DumpBitsTable(sw);
    }
    const Lines all = SplitCrLf(sink.text);
    EXPECT_GE(all.size(), 7u);
    // Rows before index 7 are dropped. A table shorter than that fails the expectation above and
    // returns an empty list, instead of building a range from an iterator past the end.
    return all.size() < 7 ? Lines{} : Lines(all.begin() + 7, all.end());
  }

  // Members are built in declaration order. The sinks come before the writers that refer to them,
  // and plc comes before vmc, which takes plc.Names().
  StringSink consoleSink;
  StringSink errorSink;
  StringSink listingSink;
  LineWriter console{consoleSink};
  // The only writer here set to end lines with LF; the others use their default.
  LineWriter errors{errorSink, LineWriter::LineEnd::kLf};
  LineWriter listing{listingSink};
  PLC plc{console};
  VM_COMPILER vmc{listing, plc.Names()};
};

// The negated contact skips the rung-clearing step when Rstop is clear. The negated coil sets the
// scratch Bit only when RungTop is clear and then stores it, so Rlamp receives the inverse of the
// rung.
TEST_F(Compile, NegatedContactThenNegatedCoil) {
  Run(ELEM_CONTACTS(&plc, "CONTACTS Rstop 1"));
  Run(ELEM_COIL(&plc, "COIL Rlamp 1 0 0"));
  EXPECT_EQ(Listing(), (Lines{
                           C("CONTACTS Rstop"),
                           "vmSkipIfBitClear $Bits0:#0 ; ",
                           "vmClearBit vmSysBits:#RungTop ; ",
                           C("COIL Rlamp"),
                           "vmClearBit vmSysBits:#Bit ; set $Bit used by GetBit/PutBit",
                           "vmSkipIfBitSet vmSysBits:#RungTop ; ",
                           "vmSetBit vmSysBits:#Bit ; ",
                           "vmPutBit $Bits0:#1 ; ",
                       }));
  // Bits are given out in order of first use: Rstop gets #0 and Rlamp gets #1.
  EXPECT_EQ(AddedBitRows(), (Lines{"; Rstop = $Bits0:#0", "; Rlamp = $Bits0:#1"}));
}

// One element line paired with the exact listing it must compile to.
struct ElementCase {
  std::string line;
  Lines listing;
};

// The coil's three flags are negated, set-only and reset-only. Negated beats the other two, for
// example "1 1 1" gives the negated form. Set-only beats reset-only, so "0 1 1" gives the set-only
// form.
TEST_F(Compile, ContactAndCoilFormsWithFlagPrecedence) {
  const Lines plain = {C("COIL Y"), "vmGetBit vmSysBits:#RungTop ; ", "vmPutBit $Bits0:#0 ; "};
  const Lines negated = {C("COIL Y"),
                         "vmClearBit vmSysBits:#Bit ; set $Bit used by GetBit/PutBit",
                         "vmSkipIfBitSet vmSysBits:#RungTop ; ", "vmSetBit vmSysBits:#Bit ; ",
                         "vmPutBit $Bits0:#0 ; "};
  const Lines setOnly = {C("COIL Y"), "vmSkipIfBitClear vmSysBits:#RungTop ; ",
                         "vmSetBit $Bits0:#0 ; set only"};
  const Lines resetOnly = {C("COIL Y"), "vmSkipIfBitClear vmSysBits:#RungTop ; ",
                           "vmClearBit $Bits0:#0 ; reset only"};
  const ElementCase cases[] = {
      {"CONTACTS X 0", {C("CONTACTS X"), "vmSkipIfBitSet $Bits0:#0 ; ",
                        "vmClearBit vmSysBits:#RungTop ; "}},
      {"CONTACTS X 1", {C("CONTACTS X"), "vmSkipIfBitClear $Bits0:#0 ; ",
                        "vmClearBit vmSysBits:#RungTop ; "}},
      {"COIL Y 0 0 0", plain},
      {"COIL Y 1 0 0", negated},
      {"COIL Y 0 1 0", setOnly},
      {"COIL Y 0 0 1", resetOnly},
      {"COIL Y 1 1 0", negated},
      {"COIL Y 1 0 1", negated},
      {"COIL Y 1 1 1", negated},
      {"COIL Y 0 1 1", setOnly},
  };
  // Each case uses a fresh compiler and sink, so the case's single name always lands on $Bits0:#0.
  // A shared compiler would hand Y the next bit after X.
  for (const ElementCase& c : cases) {
    SCOPED_TRACE(c.line);
    StringSink sink;
    LineWriter out(sink);
    VM_COMPILER fresh(out, plc.Names());
    fresh.Mnemo0_1();
    fresh.Reset();
    // The element class is chosen by the line's keyword; every case that is not a contact is a
    // coil.
    if (c.line.starts_with("CONTACTS")) {
      ELEM_CONTACTS(&plc, c.line).vmCompile2(fresh, fresh.RungTop());
    } else {
      ELEM_COIL(&plc, c.line).vmCompile2(fresh, fresh.RungTop());
    }
    out.Flush();
    EXPECT_EQ(SplitCrLf(sink.text), c.listing);
  }
}

// Set-only and reset-only coils of one name write the same bit #0, and only one table row is
// added.
TEST_F(Compile, SetAndResetOnlyCoilsShareOneBit) {
  Run(ELEM_COIL(&plc, "COIL Rlatch 0 1 0"));
  Run(ELEM_COIL(&plc, "COIL Rlatch 0 0 1"));
  EXPECT_EQ(Listing(), (Lines{
                           C("COIL Rlatch"),
                           "vmSkipIfBitClear vmSysBits:#RungTop ; ",
                           "vmSetBit $Bits0:#0 ; set only",
                           C("COIL Rlatch"),
                           "vmSkipIfBitClear vmSysBits:#RungTop ; ",
                           "vmClearBit $Bits0:#0 ; reset only",
                       }));
  EXPECT_EQ(AddedBitRows(), (Lines{"; Rlatch = $Bits0:#0"}));
}

// "rx" finds RX's bit #0 although the case differs, and the row keeps the first spelling, RX. Ry
// is new, so it takes #1.
TEST_F(Compile, NamesDifferingOnlyInCaseShareABit) {
  Run(ELEM_COIL(&plc, "COIL RX 0 0 0"));
  Run(ELEM_CONTACTS(&plc, "CONTACTS rx 0"));
  Run(ELEM_CONTACTS(&plc, "CONTACTS Ry 0"));
  EXPECT_EQ(Listing(), (Lines{
                           C("COIL RX"),
                           "vmGetBit vmSysBits:#RungTop ; ",
                           "vmPutBit $Bits0:#0 ; ",
                           C("CONTACTS rx"),
                           "vmSkipIfBitSet $Bits0:#0 ; ",
                           "vmClearBit vmSysBits:#RungTop ; ",
                           C("CONTACTS Ry"),
                           "vmSkipIfBitSet $Bits0:#1 ; ",
                           "vmClearBit vmSysBits:#RungTop ; ",
                       }));
  EXPECT_EQ(AddedBitRows(), (Lines{"; RX = $Bits0:#0", "; Ry = $Bits0:#1"}));
}

// OPEN clears RungTop; SHORT writes only its comment. Neither allocates a bit.
TEST_F(Compile, OpenClearsTheRungAndShortOnlyComments) {
  Run(ELEM_OPEN(&plc, "OPEN"));
  Run(ELEM_SHORT(&plc, "SHORT"));
  EXPECT_EQ(Listing(), (Lines{C("OPEN"), "vmClearBit vmSysBits:#RungTop ; ", C("SHORT")}));
  EXPECT_EQ(AddedBitRows(), Lines{});
}

// Neither element has a compile step of its own, so both fall back to the base version. It writes
// an "Oops" line ending in the element's marker: "COMMENT" for one, the base marker for the leaf.
TEST_F(Compile, CommentAndPlainLeafReachTheBaseVersion) {
  Run(ELEM_COMMENT(&plc, "COMMENT blink"));
  const PlainLeaf leaf(&plc);
  EXPECT_EQ(leaf.Marker(), "*Error* ELEM Marker");
  Run(leaf);
  EXPECT_EQ(Listing(), (Lines{"Oops : *ERROR* ELEM  vmCompile2 : COMMENT",
                              "Oops : *ERROR* ELEM  vmCompile2 : *Error* ELEM Marker"}));
  EXPECT_EQ(AddedBitRows(), Lines{});
}

// The I/O list's numbers become the port addresses of the target named on the MICRO line. Each
// name is listed as a comment before any code.
TEST_F(Compile, WorkedExampleWithIoAddresses) {
  ASSERT_TRUE(Load(
      "Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nIO LIST\nXbutton at 4\nYled at 15\nEND\nEND\n"
      "PROGRAM\nRUNG\nCONTACTS Xbutton 0\nCOIL Yled 0 0 0\nEND\n"));
  // The program is compiled on the master relay bit. It is set once, and each rung starts by
  // copying Mcr into RungTop before its elements run on RungTop.
  plc.vmCompile2(vmc, vmc.MasterRelay());
  EXPECT_EQ(Listing(), (Lines{
                           C("Target : Atmel AVR ATmega8 28-PDIP"),
                           C("Xbutton = PortD:#2"),
                           C("Yled = PortB:#1"),
                           "vmSetBit vmSysBits:#Mcr ; master relay",
                           C("= RUNG ="),
                           "vmGetBit vmSysBits:#Mcr ; ",
                           "vmPutBit vmSysBits:#RungTop ; ",
                           C("CONTACTS Xbutton"),
                           "vmSkipIfBitSet PortD:#2 ; ",
                           "vmClearBit vmSysBits:#RungTop ; ",
                           C("COIL Yled"),
                           "vmGetBit vmSysBits:#RungTop ; ",
                           "vmPutBit PortB:#1 ; ",
                       }));
  EXPECT_EQ(AddedBitRows(), (Lines{"; Xbutton = PortD:#2", "; Yled = PortB:#1"}));
}

// Listing index 0 is the target, 1–3 are the I/O names, 4 is Mcr, 5–7 open the rung, 8–10 are the
// contact and 11–13 the coil, 14 lines in all. Rflag's address has an empty part before ":#0",
// exactly as the listing shows it.
TEST_F(Compile, IoNamesMatchInAnyCaseAndTheFirstDuplicateWins) {
  ASSERT_TRUE(Load("Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nIO LIST\nRflag at 1\n"
                   "Xin at 4\nXIN at 15\nEND\nEND\nRUNG\nCONTACTS xin 0\nCOIL RFLAG 0 0 0\nEND\n"));
  plc.vmCompile2(vmc, vmc.MasterRelay());
  const Lines lines = Listing();
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[1], C("Rflag = :#0"));
  EXPECT_EQ(lines[2], C("Xin = PortD:#2"));
  EXPECT_EQ(lines[3], C("XIN = PortB:#1"));
  // "xin" resolves to the first matching entry, Xin at PortD:#2, not to the later XIN.
  EXPECT_EQ(lines[8], C("CONTACTS xin"));
  EXPECT_EQ(lines[9], "vmSkipIfBitSet PortD:#2 ; ");
  EXPECT_EQ(lines[13], "vmPutBit :#0 ; ");
  EXPECT_EQ(AddedBitRows(), (Lines{"; Rflag = :#0", "; Xin = PortD:#2", "; XIN = PortB:#1"}));
}

// Names read from the file that look like one-shot bits: a name already allocated is
// skipped, one not yet allocated becomes the one-shot bit and is shared with its later uses.
TEST_F(Compile, ReadNamesOfTheOneShotFormAreSkippedOrShared) {
  // With no header there are no target lines. Indexes 0–3 are Mcr and the rung start, 4–6 the
  // contact, 7–11 the OSR and 12–14 the coil.
  ASSERT_TRUE(Load("PROGRAM\nRUNG\nCONTACTS $StoreOSR_0 0\nOSR\nCOIL $storeosr_1 0 0 0\n"
                   "CTC Cnt 5\nCONTACTS $CNT_1 0\nEND\n"));
  plc.vmCompile2(vmc, vmc.MasterRelay());
  const Lines lines = Listing();
  ASSERT_GE(lines.size(), 15u);
  // $StoreOSR_0 already belongs to the contact, so the one-shot moves on to _1. The coil's
  // "$storeosr_1" then finds that bit #1 regardless of case.
  EXPECT_EQ(lines[7], C("OSR $StoreOSR_1"));
  EXPECT_EQ(lines[11], "vmPutBit $Bits0:#1 ; ");
  EXPECT_EQ(lines[12], C("COIL $storeosr_1"));
  EXPECT_EQ(lines[14], "vmPutBit $Bits0:#1 ; ");
  // The counter takes $Cnt_0 as #2, and the contact's $CNT_1, not yet allocated, becomes #3.
  EXPECT_EQ(AddedBitRows(), (Lines{"; $StoreOSR_0 = $Bits0:#0", "; $StoreOSR_1 = $Bits0:#1",
                                   "; $Cnt_0 = $Bits0:#2", "; $CNT_1 = $Bits0:#3"}));
}

// A header alone still produces the target comment, with nothing after "Target : ", and the Mcr
// line; no I/O or rung lines follow.
TEST_F(Compile, ProjectWithEmptyIoListAndProgram) {
  ASSERT_TRUE(Load("Korvane0.1\n"));
  plc.vmCompile2(vmc, vmc.MasterRelay());
  EXPECT_EQ(Listing(), (Lines{C("Target : "), "vmSetBit vmSysBits:#Mcr ; master relay"}));
}

// Without a header only the code remains: no target comment.
TEST_F(Compile, WithoutHeaderTheTargetPartIsSkipped) {
  ASSERT_TRUE(Load("PROGRAM\nRUNG\nEND\n"));
  plc.vmCompile2(vmc, vmc.MasterRelay());
  EXPECT_EQ(Listing(), (Lines{"vmSetBit vmSysBits:#Mcr ; master relay", C("= RUNG ="),
                              "vmGetBit vmSysBits:#Mcr ; ", "vmPutBit vmSysBits:#RungTop ; "}));
}

// Both block kinds write "= RUNG =" and copy RungTop onto itself. Their children then compile in
// turn on the same RungTop, so the listings match line for line, including the Oops line of the
// COMMENT inside.
TEST_F(Compile, SeriesAndParallelCompileAlike) {
  const Lines expected = {
      "vmSetBit vmSysBits:#Mcr ; master relay",
      C("= RUNG ="),
      "vmGetBit vmSysBits:#Mcr ; ",
      "vmPutBit vmSysBits:#RungTop ; ",
      C("= RUNG ="),
      "vmGetBit vmSysBits:#RungTop ; ",
      "vmPutBit vmSysBits:#RungTop ; ",
      C("CONTACTS A"),
      "vmSkipIfBitSet $Bits0:#0 ; ",
      "vmClearBit vmSysBits:#RungTop ; ",
      C("CONTACTS B"),
      "vmSkipIfBitClear $Bits0:#1 ; ",
      "vmClearBit vmSysBits:#RungTop ; ",
      "Oops : *ERROR* ELEM  vmCompile2 : COMMENT",
      C("OPEN"),
      "vmClearBit vmSysBits:#RungTop ; ",
  };
  // Each pass builds its own project, reader and compiler, so bits and labels restart at 0 for
  // SERIES and for PARALLEL alike.
  for (const std::string block : {"SERIES", "PARALLEL"}) {
    SCOPED_TRACE(block);
    StringSink out;
    LineWriter outWriter(out);
    StringSink err;
    LineWriter errWriter(err, LineWriter::LineEnd::kLf);
    PLC project(outWriter);
    LineReader sr("PROGRAM\nRUNG\n" + block + "\nCONTACTS A 0\nCONTACTS B 1\nEND\n"
                  "COMMENT between\nOPEN\nEND\n",
                  outWriter);
    ASSERT_TRUE(project.LoadFromLines(sr));
    StringSink listed;
    LineWriter listedWriter(listed);
    VM_COMPILER compiler(listedWriter, project.Names());
    compiler.Mnemo0_1();
    compiler.Reset();
    project.vmCompile2(compiler, compiler.MasterRelay());
    listedWriter.Flush();
    EXPECT_EQ(SplitCrLf(listed.text), expected);
  }
}

// Every row fits period = delay / 10000 with truncation toward zero. For example 19999 gives 1,
// -15000 gives -1, -9999 gives 0, and the 32-bit extremes give ±214748.
TEST_F(Compile, TimerPeriodTruncatesTowardZero) {
  const struct {
    std::string line;
    int32_t period;
  } cases[] = {
      {"TON T 500000", 50}, {"TON T 25000", 2},   {"TON T 19999", 1},
      {"TON T 9999", 0},    {"TON T -15000", -1}, {"TON T -9999", 0},
      {"TON T 2147483647", 214748}, {"TON T -2147483648", -214748},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ELEM_TON(&plc, c.line).Period(), c.period);
  }
}

// The retentive timer subtracts its period from its count and tests LEZ. When that flag is set it
// takes the not-elapsed path: the timer counts only while the rung is on, and the rung is forced
// off. Otherwise it jumps to RTO_Elapsed0, which turns the rung on. It takes labels 0 and 1 and no
// bits.
TEST_F(Compile, RetentiveTimer) {
  Run(ELEM_RTO(&plc, "RTO Tkeep 25000"));
  EXPECT_EQ(Listing(), (Lines{
                           C("RTO Tkeep delay=25000 period=2"),
                           "vmLoadA Tkeep ; ",
                           "vmLoadB 2 ; ",
                           "vmSub  ; Tkeep - 2",
                           "vmSkipIfFlagSet LEZ ; is elapsed ?",
                           "vmGoto RTO_Elapsed0 ; yes",
                           "vmSkipIfBitClear vmSysBits:#RungTop ; not elapsed",
                           "vmIncTmr Tkeep ; ",
                           "vmClearBit vmSysBits:#RungTop ; ",
                           "vmGoto RTO_End1 ; ",
                           "RTO_Elapsed0: vmSetBit vmSysBits:#RungTop ; elapsed, turn ON",
                           "RTO_End1: ",
                       }));
  EXPECT_EQ(AddedBitRows(), Lines{});
}

// When the rung is off, control jumps to TON_Lbl0, which clears the timer. The end label carries
// no instruction, so the next element's first line is written after it on the same line.
TEST_F(Compile, OnDelayTimer) {
  Run(ELEM_TON(&plc, "TON Tdelay 500000"));
  Run(ELEM_SHORT(&plc, "SHORT"));
  EXPECT_EQ(Listing(), (Lines{
                           C("TON Tdelay delay=500000 period=50"),
                           "vmSkipIfBitSet vmSysBits:#RungTop ; ",
                           "vmGoto TON_Lbl0 ; ",
                           "vmLoadA Tdelay ; ",
                           "vmLoadB 50 ; ",
                           "vmSub  ; ",
                           "vmSkipIfFlagSet GE ; ",
                           "vmGoto TON_End1 ; ",
                           "vmInc Tdelay ; ",
                           "vmClearBit vmSysBits:#RungTop ; ",
                           "vmGoto TON_End1 ; ",
                           "TON_Lbl0: vmClear Tdelay ; ",
                           "TON_End1: " + C("SHORT"),  // the end label opens the next line
                       }));
}

// Toff's anti-glitch bit is allocated as #0. While it is clear, the period is loaded into Toff
// before the bit is set. After that, a rung that is on clears the count, and a rung that is off
// counts and keeps the rung on until the LE test ends it.
TEST_F(Compile, OffDelayTimer) {
  Run(ELEM_TOF(&plc, "TOF Toff 1000000"));
  EXPECT_EQ(Listing(), (Lines{
                           C("TOF Toff delay=1000000 period=100"),
                           "vmSkipIfBitClear $Bits0:#0 ; ",
                           "vmGoto TOF_Lbl0 ; ",
                           "vmLoadR 100 ; ",
                           "vmStoreR Toff ; ",
                           "TOF_Lbl0: vmSetBit $Bits0:#0 ; ",
                           "vmSkipIfBitClear vmSysBits:#RungTop ; ",
                           "vmClear Toff ; ",
                           "vmSkipIfBitClear vmSysBits:#RungTop ; ",
                           "vmGoto TOF_End1 ; ",
                           "vmLoadA Toff ; ",
                           "vmLoadB 100 ; ",
                           "vmSub  ; ",
                           "vmSkipIfFlagSet LE ; ",
                           "vmGoto TOF_End1 ; ",
                           "vmInc Toff ; ",
                           "vmSetBit vmSysBits:#RungTop ; ",
                           "TOF_End1: ",
                       }));
  EXPECT_EQ(AddedBitRows(), (Lines{"; $Toff_antiglitch = $Bits0:#0"}));
}

// A second TOF named Toff reuses $Toff_antiglitch at #0 but takes labels 2 and 3, since the label
// counter survives ClearListing.
TEST_F(Compile, OffDelayTimersOfOneNameShareTheirAntiglitchBit) {
  Run(ELEM_TOF(&plc, "TOF Toff 1000000"));
  ClearListing();
  Run(ELEM_TOF(&plc, "TOF Toff 20000"));
  const Lines lines = Listing();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], C("TOF Toff delay=20000 period=2"));
  EXPECT_EQ(lines[1], "vmSkipIfBitClear $Bits0:#0 ; ");
  EXPECT_EQ(lines[2], "vmGoto TOF_Lbl2 ; ");
  EXPECT_EQ(lines[5], "TOF_Lbl2: vmSetBit $Bits0:#0 ; ");
  EXPECT_EQ(lines.back(), "TOF_End3: ");
  EXPECT_EQ(AddedBitRows(), (Lines{"; $Toff_antiglitch = $Bits0:#0"}));
}

// Periods of 0 and -1 reach the code unchanged. Index 4 of a TON listing is its vmLoadB line.
TEST_F(Compile, TimerPeriodsBelowOneCycleAndNegative) {
  const struct {
    std::string line;
    std::string comment;
    std::string loadB;
  } cases[] = {
      {"TON T 9999", "TON T delay=9999 period=0", "vmLoadB 0 ; "},
      {"TON T -15000", "TON T delay=-15000 period=-1", "vmLoadB -1 ; "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ClearListing();
    Run(ELEM_TON(&plc, c.line));
    const Lines lines = Listing();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], C(c.comment));
    EXPECT_EQ(lines[4], c.loadB);
  }
}

// A file CYCLE of 20000 still gives period 50 for 500000. Index 5 is the TON comment after the
// target, Mcr and rung lines, and index 9 is its vmLoadB.
TEST_F(Compile, CycleLineOfTheFileDoesNotChangeThePeriod) {
  ASSERT_TRUE(Load("Korvane0.1\nCYCLE=20000\nEND\nRUNG\nTON Tdelay 500000\nEND\n"));
  plc.vmCompile2(vmc, vmc.MasterRelay());
  const Lines lines = Listing();
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[5], C("TON Tdelay delay=500000 period=50"));
  EXPECT_EQ(lines[9], "vmLoadB 50 ; ");
}

// Six TONs with delay 0 take labels 0 to 11 in pairs. Numbers are written in lowercase
// hexadecimal, so the sixth timer uses "a" and "b", and no "10" appears.
TEST_F(Compile, EachTimerTakesTwoLabelsInTurn) {
  for (int i = 0; i < 6; ++i) Run(ELEM_TON(&plc, "TON T" + std::to_string(i) + " 0"));
  listing.Flush();
  const std::string& listed = listingSink.text;
  EXPECT_NE(listed.find("vmGoto TON_Lbl0 ; "), std::string::npos);
  EXPECT_NE(listed.find("vmGoto TON_End1 ; "), std::string::npos);
  EXPECT_NE(listed.find("vmGoto TON_Lbl2 ; "), std::string::npos);
  EXPECT_NE(listed.find("vmGoto TON_End3 ; "), std::string::npos);
  // The eleventh label of the run is numbered in hexadecimal.
  EXPECT_NE(listed.find("vmGoto TON_Lbla ; "), std::string::npos);
  EXPECT_NE(listed.find("vmGoto TON_Endb ; "), std::string::npos);
  EXPECT_EQ(listed.find("TON_Lbl10"), std::string::npos);
}

// The counter's edge bit $Cnt_0 is #0. With the rung off, or with the bit still holding last
// scan's on state, control skips to the end. Otherwise Cnt is incremented and compared with 9. At
// the end the current rung state is stored into the bit for the next scan.
TEST_F(Compile, CircularCounterCountsOnTheRisingEdge) {
  Run(ELEM_CTC(&plc, "CTC Cnt 9"));
  EXPECT_EQ(Listing(), (Lines{
                           C("CTC Cnt"),
                           "vmSkipIfBitSet vmSysBits:#RungTop ; ",
                           "vmGoto CTC_End0 ; ",
                           "vmSkipIfBitClear $Bits0:#0 ; ",
                           "vmGoto CTC_End0 ; ",
                           "vmInc Cnt ; ",
                           "vmLoadA Cnt ; ",
                           "vmLoadB 9 ; ",
                           "vmSub  ; up ?",
                           "vmSkipIfFlagSet GT ; ",
                           "vmClear Cnt ; restart from 0",
                           "CTC_End0: vmGetBit vmSysBits:#RungTop ; ",
                           "vmPutBit $Bits0:#0 ; ",
                       }));
  EXPECT_EQ(AddedBitRows(), (Lines{"; $Cnt_0 = $Bits0:#0"}));
}

// The second Cnt counter takes $Cnt_1 at #1 and the next label, CTC_End1; its limit of -1 is
// written as is.
TEST_F(Compile, SecondCounterOfOneNameTakesTheNextOneShotBit) {
  Run(ELEM_CTC(&plc, "CTC Cnt 9"));
  ClearListing();
  Run(ELEM_CTC(&plc, "CTC Cnt -1"));
  const Lines lines = Listing();
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[2], "vmGoto CTC_End1 ; ");
  EXPECT_EQ(lines[3], "vmSkipIfBitClear $Bits0:#1 ; ");
  EXPECT_EQ(lines[7], "vmLoadB -1 ; ");
  EXPECT_EQ(lines[11], "CTC_End1: vmGetBit vmSysBits:#RungTop ; ");
  EXPECT_EQ(lines[12], "vmPutBit $Bits0:#1 ; ");
  EXPECT_EQ(AddedBitRows(), (Lines{"; $Cnt_0 = $Bits0:#0", "; $Cnt_1 = $Bits0:#1"}));
}

// Each OSR takes a new $StoreOSR_n. The rung state is saved in Bit, the rung is cleared if the
// stored bit was set, and the saved state is then stored, so the rung stays on only on the scan
// where it rises.
TEST_F(Compile, RisingOneShot) {
  Run(ELEM_ONE_SHOT_RISING(&plc, "OSR"));
  Run(ELEM_ONE_SHOT_RISING(&plc, "OSR"));
  EXPECT_EQ(Listing(), (Lines{
                           C("OSR $StoreOSR_0"),
                           "vmGetBit vmSysBits:#RungTop ; ",
                           "vmSkipIfBitClear $Bits0:#0 ; ",
                           "vmClearBit vmSysBits:#RungTop ; ",
                           "vmPutBit $Bits0:#0 ; ",
                           C("OSR $StoreOSR_1"),
                           "vmGetBit vmSysBits:#RungTop ; ",
                           "vmSkipIfBitClear $Bits0:#1 ; ",
                           "vmClearBit vmSysBits:#RungTop ; ",
                           "vmPutBit $Bits0:#1 ; ",
                       }));
  EXPECT_EQ(AddedBitRows(), (Lines{"; $StoreOSR_0 = $Bits0:#0", "; $StoreOSR_1 = $Bits0:#1"}));
}

// Falling one-shot: a set rung jumps to OSF_Lbl0 and is turned off. A clear rung is turned on only
// if the stored bit was set. Both paths end by storing the saved rung state into $StoreOSF_0.
TEST_F(Compile, FallingOneShot) {
  Run(ELEM_ONE_SHOT_FALLING(&plc, "OSF"));
  EXPECT_EQ(Listing(), (Lines{
                           C("OSF $StoreOSF_0"),
                           "vmGetBit vmSysBits:#RungTop ; ",
                           "vmSkipIfBitClear vmSysBits:#RungTop ; ",
                           "vmGoto OSF_Lbl0 ; ",
                           "vmSkipIfBitClear $Bits0:#0 ; line is clear",
                           "vmSetBit vmSysBits:#RungTop ; ",
                           "vmGoto OSF_End1 ; ",
                           "OSF_Lbl0: vmClearBit vmSysBits:#RungTop ; line is set",
                           "OSF_End1: vmPutBit $Bits0:#0 ; ",
                       }));
}

// The move runs only while the rung is on; it uses one label and no bits.
TEST_F(Compile, MoveIntoAVariable) {
  Run(ELEM_MOVE(&plc, "MOVE Vout 123"));
  EXPECT_EQ(Listing(), (Lines{
                           C("MOVE Vout = 123"),
                           "vmSkipIfBitSet vmSysBits:#RungTop ; ",
                           "vmGoto MOVE_End0 ; ",
                           "vmLoadR 123 ; ",
                           "vmStoreR Vout ; ",
                           "MOVE_End0: ",
                       }));
  EXPECT_EQ(AddedBitRows(), Lines{});
}

// A numeric destination gives only the error line, but still consumes label 0, so the following
// EQU ends at EQU_End1.
TEST_F(Compile, MoveIntoANumberIsAnErrorButTakesItsLabel) {
  Run(ELEM_MOVE(&plc, "MOVE 5 Vin"));
  Run(ELEM_EQU(&plc, "EQU a b"));
  const Lines lines = Listing();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], C("MOVE 5 = Vin"));
  EXPECT_EQ(lines[1], "*ERROR* Move instruction: 5 not a valid destination.");
  EXPECT_EQ(lines[2], C("EQU a == b"));
  EXPECT_EQ(lines[4], "vmGoto EQU_End1 ; ");
}

// Accepted as a number: an optional sign and decimal digits that fit in 32 bits. 2147483648 is
// over the limit, and "1e3", "V5" and "5V" are not such digits, so each of these is compiled as a
// variable. A rejected destination gives the two lines checked; an accepted one gives six, with
// the store at index 4.
TEST_F(Compile, MoveDestinationIsANumberOnlyByTheNumberRule) {
  const struct {
    std::string dest;
    bool rejected;
  } cases[] = {
      {"5", true},          {"-7", true},         {"+7", true},        {"0", true},
      {"2147483647", true}, {"2147483648", false}, {"1e3", false},     {"V5", false},
      {"5V", false},        {"\xD9\xA3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dest);
    ClearListing();
    Run(ELEM_MOVE(&plc, "MOVE " + c.dest + " 1"));
    const Lines lines = Listing();
    ASSERT_GE(lines.size(), 2u);
    if (c.rejected) {
      EXPECT_EQ(lines, (Lines{C("MOVE " + c.dest + " = 1"),
                              "*ERROR* Move instruction: " + c.dest + " not a valid destination."}));
    } else {
      EXPECT_EQ(lines.size(), 6u);
      EXPECT_EQ(lines[4], "vmStoreR " + c.dest + " ; ");
    }
  }
}

// With the rung on, the compare subtracts 10 from Va, and an EQ flag skips the clearing step.
// EQU_End0 has no instruction, so OPEN's comment follows it on the same line.
TEST_F(Compile, EqualityCompare) {
  Run(ELEM_EQU(&plc, "EQU Va 10"));
  Run(ELEM_OPEN(&plc, "OPEN"));
  EXPECT_EQ(Listing(), (Lines{
                           C("EQU Va == 10"),
                           "vmSkipIfBitSet vmSysBits:#RungTop ; ",
                           "vmGoto EQU_End0 ; ",
                           "vmLoadA Va ; ",
                           "vmLoadB 10 ; ",
                           "vmSub  ; ",
                           "vmSkipIfFlagSet EQ ; ",
                           "vmClearBit vmSysBits:#RungTop ; ",
                           "EQU_End0: " + C("OPEN"),
                           "vmClearBit vmSysBits:#RungTop ; ",
                       }));
  EXPECT_EQ(AddedBitRows(), Lines{});
}

}  // namespace
