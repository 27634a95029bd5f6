// Emitter of the VM compiler: the instruction line "mnemonic operand ; comment", labels that
// stay open for the next line, comment and diagnostic lines, and the operations that print
// nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "io/line_writer.h"
#include "vm/instruction_set.h"
#include "vm/vm_compiler.h"

#include "tests/test_support.h"
namespace {

// Base classes are built before members, so `out` from CapturedOutput exists when vmc is given it.
// SetUp's Reset puts in the predefined bits that the $mcr and $carry lookups need.
class VmEmitter : public ::testing::Test, public CapturedOutput {
 protected:
  void SetUp() override { vmc.Reset(); }

  VM_COMPILER vmc{out};
};

// Adds CR LF, the line end `out` ends each line with here.
std::string Line(const std::string& text) { return text + "\r\n"; }

// The column where a line that has no instruction starts its comment.
const std::string kMargin(28, ' ');

struct EmitCase {
  const char* what;
  void (*call)(VM_COMPILER&);
  const char* expected;
};

// An instruction line always has " ; ", even with no comment. An empty operand leaves two spaces
// before it, and an unknown bit puts the error text in place of the operand.
const EmitCase kListedCases[] = {
    {"comment", [](VM_COMPILER& v) { v.Comment("= RUNG ="); }, "                            ; = RUNG ="},
    {"bit op without comment", [](VM_COMPILER& v) { v.vmGetBit("$mcr"); }, "vmGetBit vmSysBits:#Mcr ; "},
    {"bit op with comment", [](VM_COMPILER& v) { v.vmSetBit("$mcr", "master relay"); },
     "vmSetBit vmSysBits:#Mcr ; master relay"},
    {"negative integer", [](VM_COMPILER& v) { v.vmLoadB(-5); }, "vmLoadB -5 ; "},
    {"empty operand", [](VM_COMPILER& v) { v.vmSub("", "T1 - 100"); }, "vmSub  ; T1 - 100"},
    {"label then instruction",
     [](VM_COMPILER& v) {
       v.vmLabel("TON_Lbl0");
       v.vmClear("T1");
     },
     "TON_Lbl0: vmClear T1 ; "},
    {"unknown bit", [](VM_COMPILER& v) { v.vmSetBit("Q9"); }, "vmSetBit *ERROR* unknow bit Q9 ; "},
    {"oops", [](VM_COMPILER& v) { v.Oops("*ERROR* ELEM  vmCompile2 : COMMENT"); },
     "Oops : *ERROR* ELEM  vmCompile2 : COMMENT"},
    {"compile error", [](VM_COMPILER& v) { v.CompileError("Move instruction: 5 not a valid destination."); },
     "*ERROR* Move instruction: 5 not a valid destination."},
    {"bit name in other case",
     [](VM_COMPILER& v) { v.vmClearBit("$BIT", "set $Bit used by GetBit/PutBit"); },
     "vmClearBit vmSysBits:#Bit ; set $Bit used by GetBit/PutBit"},
};

TEST_F(VmEmitter, ListedCallsWriteExactlyTheirLine) {
  for (const EmitCase& c : kListedCases) {
    c.call(vmc);
    // Output is taken after each case, so text left behind by one case shows up as a failure of
    // that case rather than of the next one.
    EXPECT_EQ(TakeOutput(), Line(c.expected)) << c.what;
  }
}

// Every instruction once: its mnemonic, and whether its operand is looked up.
const EmitCase kInstructionCases[] = {
    {"vmSetBit", [](VM_COMPILER& v) { v.vmSetBit("$carry", "c"); }, "vmSetBit vmStatus:#Carry ; c"},
    {"vmClearBit", [](VM_COMPILER& v) { v.vmClearBit("$zero", "c"); }, "vmClearBit vmStatus:#Zero ; c"},
    {"vmGetBit", [](VM_COMPILER& v) { v.vmGetBit("$Negative", "c"); }, "vmGetBit vmStatus:#Neg ; c"},
    {"vmPutBit", [](VM_COMPILER& v) { v.vmPutBit("Lamp", "c"); }, "vmPutBit $Bits0:#0 ; c"},
    {"vmSkipIfBitSet", [](VM_COMPILER& v) { v.vmSkipIfBitSet("LAMP"); }, "vmSkipIfBitSet $Bits0:#0 ; "},
    {"vmSkipIfBitClear", [](VM_COMPILER& v) { v.vmSkipIfBitClear("$rung_top"); },
     "vmSkipIfBitClear vmSysBits:#RungTop ; "},
    // Operands of the other instructions are printed as written, even bit names.
    {"vmClear", [](VM_COMPILER& v) { v.vmClear("$mcr"); }, "vmClear $mcr ; "},
    {"vmLoadA text", [](VM_COMPILER& v) { v.vmLoadA("T1", "c"); }, "vmLoadA T1 ; c"},
    {"vmLoadA integer", [](VM_COMPILER& v) { v.vmLoadA(100); }, "vmLoadA 100 ; "},
    {"vmLoadA integer with comment", [](VM_COMPILER& v) { v.vmLoadA(INT32_MIN, "c"); },
     "vmLoadA -2147483648 ; c"},
    {"vmLoadB text", [](VM_COMPILER& v) { v.vmLoadB("Lamp"); }, "vmLoadB Lamp ; "},
    {"vmLoadB integer with comment", [](VM_COMPILER& v) { v.vmLoadB(0, "c"); }, "vmLoadB 0 ; c"},
    {"vmLoadR text", [](VM_COMPILER& v) { v.vmLoadR("Src", "c"); }, "vmLoadR Src ; c"},
    {"vmLoadR integer", [](VM_COMPILER& v) { v.vmLoadR(INT32_MAX); }, "vmLoadR 2147483647 ; "},
    {"vmStoreR", [](VM_COMPILER& v) { v.vmStoreR("Dest"); }, "vmStoreR Dest ; "},
    {"vmSub", [](VM_COMPILER& v) { v.vmSub(""); }, "vmSub  ; "},
    {"vmSkipIfFlagSet", [](VM_COMPILER& v) { v.vmSkipIfFlagSet("LEZ", "c"); }, "vmSkipIfFlagSet LEZ ; c"},
    {"vmGoto", [](VM_COMPILER& v) { v.vmGoto("TON_End1"); }, "vmGoto TON_End1 ; "},
    {"vmInc", [](VM_COMPILER& v) { v.vmInc("C1", "c"); }, "vmInc C1 ; c"},
    {"vmIncTmr", [](VM_COMPILER& v) { v.vmIncTmr("T1"); }, "vmIncTmr T1 ; "},
    {"vmAddR", [](VM_COMPILER& v) { v.vmAddR(); }, "vmAddR  ; "},
    {"vmSubR", [](VM_COMPILER& v) { v.vmSubR("V - 1"); }, "vmSubR  ; V - 1"},
    {"vmMulR", [](VM_COMPILER& v) { v.vmMulR(); }, "vmMulR  ; "},
    {"vmDivR", [](VM_COMPILER& v) { v.vmDivR("c"); }, "vmDivR  ; c"},
    {"vmModR", [](VM_COMPILER& v) { v.vmModR(); }, "vmModR  ; "},
    {"vmSkipIfFlagSet LT", [](VM_COMPILER& v) {
       v.vmSkipIfFlagSet(ConditionName(Condition::kLess));
     }, "vmSkipIfFlagSet LT ; "},
    {"vmSkipIfFlagSet NE", [](VM_COMPILER& v) {
       v.vmSkipIfFlagSet(ConditionName(Condition::kNotEqual));
     }, "vmSkipIfFlagSet NE ; "},
};

TEST_F(VmEmitter, EachInstructionPrintsItsMnemonicAndOperand) {
  // Lamp is allocated first so that it is $Bits0:#0. The cases then look it up as "Lamp" and as
  // "LAMP".
  vmc.AllocateBit("Lamp");
  for (const EmitCase& c : kInstructionCases) {
    c.call(vmc);
    EXPECT_EQ(TakeOutput(), Line(c.expected)) << c.what;
  }
}

TEST_F(VmEmitter, LabelContinuesWhateverLineComesNext) {
  vmc.vmLabel("TON_Lbl0");
  vmc.vmGetBit("$mcr");
  vmc.vmLabel("TON_End1");
  vmc.Comment("done");
  vmc.vmLabel("CTC_End2");
  // A label stays on the open line until the next line is written. The last label has nothing
  // after it, so it is taken with no line end.
  EXPECT_EQ(TakeOutput(), Line("TON_Lbl0: vmGetBit vmSysBits:#Mcr ; ") +
                              Line("TON_End1: " + kMargin + "; done") +
                              "CTC_End2: ");
}

TEST_F(VmEmitter, SilentOperationsPrintNothing) {
  vmc.Warning("timer value too low");
  vmc.Warning("");
  // Indent(-3) from zero stays at zero, and the warnings print nothing.
  vmc.Indent(-3);
  EXPECT_EQ(vmc.IndentCount(), 0);
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(VmEmitter, IndentAddsAndNeverGoesBelowZero) {
  vmc.Indent(5);
  vmc.Indent(-2);
  EXPECT_EQ(vmc.IndentCount(), 3);
  // 3 - 4 stops at 0 rather than going to -1.
  vmc.Indent(-4);
  EXPECT_EQ(vmc.IndentCount(), 0);
  vmc.Indent(2);
  vmc.vmInc("C1");
  // The indent count does not change the printed line: it still starts at the mnemonic.
  EXPECT_EQ(TakeOutput(), Line("vmInc C1 ; "));
  vmc.Reset();
  EXPECT_EQ(vmc.IndentCount(), 0);
}

TEST_F(VmEmitter, InitVarPrintsItsFixedComment) {
  // Neither call prints its arguments. Each gives only the fixed comment at the margin.
  vmc.vmInitVar("T1", 5, "start value");
  vmc.vmInitVar("", -1, "");
  const std::string fixed = Line(kMargin + "; This code will be called once PLC run");
  EXPECT_EQ(TakeOutput(), fixed + fixed);
}

TEST_F(VmEmitter, BracesArePrintedVerbatim) {
  // Braces are passed through as plain text and are not read as format fields.
  vmc.vmClear("{0}", "{1} {x}");
  vmc.vmSetBit("{0}", "{}");
  vmc.vmLoadR(7, "{0:x4}");
  vmc.vmLabel("{0}");
  vmc.Comment("{0} - {1}");
  vmc.Oops("{0}");
  vmc.CompileError("{");
  EXPECT_EQ(TakeOutput(), Line("vmClear {0} ; {1} {x}") + Line("vmSetBit *ERROR* unknow bit {0} ; {}") +
                              Line("vmLoadR 7 ; {0:x4}") +
                              Line("{0}: " + kMargin + "; {0} - {1}") + Line("Oops : {0}") +
                              Line("*ERROR* {"));
}

}  // namespace
