// A listing built from records without text is the listing decoded from the text the emitter
// writes for the same instructions; and the builder refuses what the decoder refuses, at the
// records' lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/listing_builder.h"
#include "driver/compilation.h"
#include "random_ladder.h"
#include "tests/test_support.h"
#include "vm/instruction_set.h"
#include "vm/vm_compiler.h"

namespace {

// One random listing, written twice: by the emitter as text and into a builder as records,
// with the same line numbers.
class TwoWays : public CapturedOutput {
 public:
  // Every choice below is drawn from random_, so one seed always rebuilds the same listing and a
  // failing seed can be rerun. The bit rows and the twelve "$own" bits are set up before anything
  // is written, so that BitAssemblyName can map names when instructions are drawn.
  explicit TwoWays(uint64_t seed) : random_(seed) {
    vmc_.Reset();
    vmc_.AddBitInfo("Xstart", "PortD:#2");
    vmc_.AddBitInfo("Ylamp", "PortB:#1");
    vmc_.AddBitInfo("YLAMP", "PortB:#5");  // a second row of one name: only the first counts
    for (int i = 0; i < 12; ++i) vmc_.AllocateBit("$own" + std::to_string(i));
  }

  // line_ must advance once for each line the emitter writes, so that each builder record carries
  // the number of its line in the text. The tests compare the two listings line numbers included,
  // so one missed or extra count shows up as a mismatch.
  void Write(int instructions) {
    // The +1 lets a label fall at index `instructions`, which is the end of the code handled after
    // the loop. Several labels may share one position.
    for (int i = 0; i < kLabels; ++i) labelAt_.push_back(static_cast<int>(random_.Below(instructions + 1)));
    for (int i = 0; i < instructions; ++i) {
      // A label stands before a comment line or before the instruction itself.
      if (random_.Percent(15)) {
        // With `all` false, each label due here has an even chance of standing before the comment;
        // the rest are defined before the instruction on the next call.
        DefineLabelsAt(i, false);
        vmc_.Comment("a comment line");
        ++line_;
      }
      DefineLabelsAt(i, true);
      AddRandomInstruction();
    }
    // labelAt_ holds only values from 0 to `instructions`, so after this call every L_k is
    // defined, and a goto to any of them resolves whether it jumps forward or back.
    DefineLabelsAt(instructions, true);  // the end of the code
    // The empty line after the code is one line of text, and it is counted as one.
    out.EndLine();
    ++line_;
    vmc_.DumpBitsTable(out);
    // One line is counted before the rows, so the first row gets the number the decoder gives it.
    ++line_;
    // The rows come from the compiler's own table and in its order, so the builder sees the same
    // rows as the text, including the second "YLAMP" row.
    for (const VM_BIT_INFO& row : vmc_.BitsTable()) {
      builder_.AddBitsTableRow(row.BitName(), row.AssemblyName(), {line_++, {}, 0});
    }
  }

  // Call only after Write. It decodes everything written to `out` so far.
  Listing FromText() { return Listing::Decode(TakeOutput()); }
  Listing FromRecords() { return builder_.Finish(); }

 private:
  static constexpr int kLabels = 6;

  // defined_ makes each label defined exactly once across all calls. line_ is not advanced here,
  // so a label takes the number of the line that follows it.
  void DefineLabelsAt(int index, bool all) {
    for (int i = 0; i < kLabels; ++i) {
      if (labelAt_[i] != index || defined_[i] || (!all && random_.Percent(50))) continue;
      defined_[i] = true;
      const std::string label = "L_" + std::to_string(i);
      vmc_.vmLabel(label);
      builder_.AddLabel(label, {line_, {}, 0});
    }
  }

  // Half the picks are this listing's own bits. The rest mix a case variant ("ylamp") with other
  // names, so both ways must resolve them alike.
  std::string BitName() {
    static const char* const kNames[] = {"Xstart", "ylamp", "$rung_top", "$mcr", "$Bit", "$zero"};
    if (random_.Percent(50)) return "$own" + std::to_string(random_.Below(12));
    return kNames[random_.Below(std::size(kNames))];
  }
  std::string VariableName() {
    // These come in pairs that differ only in letter case.
    static const char* const kNames[] = {"T1", "t1", "Count", "COUNT", "Vout", "x_y"};
    return kNames[random_.Below(std::size(kNames))];
  }
  int32_t Number() {
    // The extremes and a negative value check that numbers pass unchanged through the text.
    static const int32_t kNumbers[] = {0, 1, -5, 100, INT32_MIN, INT32_MAX};
    return kNumbers[random_.Below(std::size(kNumbers))];
  }

  // Each branch emits one instruction to vmc_ and adds one record at line_++. The number and
  // no-operand branches return early because their operands are not text.
  void AddRandomInstruction() {
    const InstructionRow& row = kInstructions[random_.Below(std::size(kInstructions))];
    Operand operand;
    std::string text;  // what the operand's view points at
    switch (row.operand) {
      case OperandShape::kBit: {
        const std::string name = BitName();
        // The record holds the address the compiler gives this name, which is the operand the
        // compiler itself uses.
        text = std::string(vmc_.BitAssemblyName(name));
        EmitBit(row.id, name);
        break;
      }
      case OperandShape::kLabel:
        // Any of the kLabels labels may be the target; all of them are defined by the end of
        // Write.
        text = "L_" + std::to_string(random_.Below(kLabels));
        vmc_.vmGoto(text);
        break;
      case OperandShape::kVariable:
        text = VariableName();
        EmitVariable(row.id, text);
        break;
      case OperandShape::kValue:
        if (random_.Percent(50)) {
          const int32_t number = Number();
          EmitNumber(row.id, number);
          builder_.AddInstruction({row.id, Operand::Number(number), {line_++, {}, 0}});
          return;
        }
        text = VariableName();
        EmitValueName(row.id, text);
        break;
      case OperandShape::kNone:
        EmitNone(row.id);
        builder_.AddInstruction({row.id, Operand::None(), {line_++, {}, 0}});
        return;
      case OperandShape::kCondition:
        text = std::string(kConditions[random_.Below(std::size(kConditions))].name);
        vmc_.vmSkipIfFlagSet(text);
        break;
    }
    builder_.AddInstruction({row.id, Operand::Text(text), {line_++, {}, 0}});
  }

  // Each Emit helper maps the row's id to the compiler call of its shape. The default branch takes
  // any other id of that shape.
  void EmitBit(::Instruction id, const std::string& name) {
    switch (id) {
      case ::Instruction::kSetBit: return vmc_.vmSetBit(name);
      case ::Instruction::kClearBit: return vmc_.vmClearBit(name);
      case ::Instruction::kGetBit: return vmc_.vmGetBit(name);
      case ::Instruction::kPutBit: return vmc_.vmPutBit(name);
      case ::Instruction::kSkipIfBitSet: return vmc_.vmSkipIfBitSet(name);
      default: return vmc_.vmSkipIfBitClear(name);
    }
  }
  void EmitVariable(::Instruction id, const std::string& name) {
    switch (id) {
      case ::Instruction::kClear: return vmc_.vmClear(name);
      case ::Instruction::kStoreR: return vmc_.vmStoreR(name);
      case ::Instruction::kInc: return vmc_.vmInc(name);
      default: return vmc_.vmIncTmr(name);
    }
  }
  void EmitNumber(::Instruction id, int32_t number) {
    switch (id) {
      case ::Instruction::kLoadA: return vmc_.vmLoadA(number);
      case ::Instruction::kLoadB: return vmc_.vmLoadB(number);
      default: return vmc_.vmLoadR(number);
    }
  }
  void EmitValueName(::Instruction id, const std::string& name) {
    switch (id) {
      case ::Instruction::kLoadA: return vmc_.vmLoadA(name);
      case ::Instruction::kLoadB: return vmc_.vmLoadB(name);
      default: return vmc_.vmLoadR(name);
    }
  }
  void EmitNone(::Instruction id) {
    switch (id) {
      case ::Instruction::kSub: return vmc_.vmSub("");
      case ::Instruction::kAddR: return vmc_.vmAddR();
      case ::Instruction::kSubR: return vmc_.vmSubR();
      case ::Instruction::kMulR: return vmc_.vmMulR();
      case ::Instruction::kDivR: return vmc_.vmDivR();
      default: return vmc_.vmModR();
    }
  }

  // vmc_ writes into `out` from CapturedOutput, a base that is built before these members.
  SplitMix64 random_;
  VM_COMPILER vmc_{out};
  ListingBuilder builder_;
  // This starts at 1, the number of the first line written.
  int64_t line_ = 1;
  // Each label's instruction index, indexed by label number.
  std::vector<int> labelAt_;
  bool defined_[kLabels] = {};
};

// Instruction counts run from 1 to 60: seed 59 gives 60 instructions and seed 60 gives 1.
TEST(ListingBuilder, BuildsTheListingTheTextDecodes) {
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    TwoWays listing(seed);
    listing.Write(1 + static_cast<int>(seed % 60));
    const Listing fromText = listing.FromText();
    const Listing fromRecords = listing.FromRecords();
    ASSERT_TRUE(fromText == fromRecords) << "seed " << seed;
    ASSERT_GT(fromText.InstructionCount(), 0u);
  }
}

// The place has a line only. The refusals below expect column 0 for such places.
ListingPlace At(int64_t line) { return {line, {}, 0}; }

void AddTable(ListingBuilder& builder) {
  int64_t line = 100;
  for (const SystemBit& bit : kSystemBits) builder.AddBitsTableRow(bit.name, bit.address, At(line++));
  builder.AddBitsTableRow("a", "$Bits0:#0", At(line));
}

// Records that no listing may hold are refused at their own line, with the decoder's reasons.
TEST(ListingBuilder, RefusesBadRecordsAtTheirLines) {
  using I = ::Instruction;
  struct Case {
    std::vector<InstructionRecord> records;
    int64_t line;
    std::string reason;
  };
  const Case cases[] = {
      {{{I::kSetBit, Operand::Text("$Bits0:#0"), At(1)}, {I::kGoto, Operand::Text("Nowhere"), At(2)}},
       2, "unknown label \"Nowhere\""},
      {{{I::kSetBit, Operand::Text("$Bits3:#1"), At(4)}}, 4, "address \"$Bits3:#1\" is not in the bits table"},
      {{{I::kSetBit, Operand::None(), At(1)}}, 1, "vmSetBit needs a bit's address"},
      {{{I::kSetBit, Operand::Number(3), At(1)}}, 1, "vmSetBit needs a bit's address"},
      {{{I::kInc, Operand::Number(5), At(7)}}, 7, "vmInc needs a variable, found the number 5"},
      {{{I::kStoreR, Operand::Text("1e3"), At(2)}}, 2, "begins as a number"},
      {{{I::kLoadA, Operand::None(), At(3)}}, 3, "vmLoadA needs a variable"},
      {{{I::kAddR, Operand::Text("x"), At(1)}}, 1, "vmAddR takes no operand, found \"x\""},
      {{{I::kSkipIfFlagSet, Operand::Text("ge"), At(9)}}, 9, "unknown condition \"ge\""},
      {{{I::kSkipIfFlagSet, Operand::None(), At(9)}}, 9, "vmSkipIfFlagSet needs a condition"},
  };
  for (const Case& c : cases) {
    // The try wraps AddInstruction as well as Finish, so a refusal may come when the record is
    // added or when the listing is finished.
    try {
      ListingBuilder builder;
      for (const InstructionRecord& record : c.records) builder.AddInstruction(record);
      AddTable(builder);
      builder.Finish();
      ADD_FAILURE() << "accepted: " << c.reason;
    } catch (const ListingError& error) {
      EXPECT_EQ(error.where.line, c.line) << c.reason;
      EXPECT_EQ(error.where.column, 0) << "a record without text has no column";
      EXPECT_NE(error.where.reason.find(c.reason), std::string::npos)
          << error.where.reason << "\nexpected: " << c.reason;
    }
  }

  ListingBuilder twice;
  twice.AddLabel("Here", At(1));
  try {
    twice.AddLabel("Here", At(5));
    ADD_FAILURE() << "a label defined twice was accepted";
  } catch (const ListingError& error) {
    EXPECT_EQ(error.where.line, 5);
    EXPECT_NE(error.where.reason.find("defined twice"), std::string::npos);
  }
}

// The texts a record points at may go away once it is added: the builder keeps its copies.
TEST(ListingBuilder, KeepsNoViewOfTheCallersTexts) {
  ListingBuilder builder;
  {
    std::string label = "Back";
    builder.AddLabel(label, At(1));
    label.assign("XXXX");
    std::string address = "PortD:#2";
    std::string variable = "count";
    builder.AddInstruction({::Instruction::kInc, Operand::Text(variable), At(1)});
    builder.AddInstruction({::Instruction::kSetBit, Operand::Text(address), At(2)});
    std::string target = "Back";
    builder.AddInstruction({::Instruction::kGoto, Operand::Text(target), At(3)});
    address.assign("XXXXXXXX");
    variable.assign("XXXXX");
    target.assign("XXXX");
  }
  AddTable(builder);
  // This names the port address used by instruction 1, so the case-blind search for "XIN" must
  // find that instruction's slot.
  builder.AddBitsTableRow("Xin", "PortD:#2", At(200));
  const Listing listing = builder.Finish();
  ASSERT_EQ(listing.InstructionCount(), 3u);
  // "Back" is defined before instruction 0, so the goto becomes a backward jump to index 0.
  EXPECT_EQ(listing.Code()[2], (Op{Op::kGotoBack, 0}));
  EXPECT_EQ(listing.Address(listing.Code()[1].operand), "PortD:#2");
  EXPECT_EQ(listing.FindBit("XIN")->slot, listing.Code()[1].operand);
  EXPECT_EQ(listing.VariableName(listing.Code()[0].operand), "count");
  EXPECT_EQ(listing.LineOf(2), 3);
}

// Storage bits are found by their number, near or far, and however they came: by address
// alone or by a row of the bits table. Each address keeps one slot.
TEST(ListingBuilder, GivesEachStorageAddressOneSlot) {
  // The numbers are near, far and unsorted, with one port address mixed in.
  const std::vector<std::string> addresses = {
      "$Bits0:#0", "$Bits999999999999999:#7", "$Bits40000:#3", "$Bits1:#1", "$Bits300000:#0",
      "$Bits2:#5", "PortD:#2"};
  ListingBuilder builder;
  int64_t line = 1;
  // Each address twice by text, then once more by the row it will have in the table.
  for (int round = 0; round < 2; ++round) {
    for (const std::string& address : addresses) {
      builder.AddInstruction({::Instruction::kSetBit, Operand::Text(address), At(line++)});
    }
  }
  const auto firstRow = static_cast<uint32_t>(std::size(kSystemBits));
  for (uint32_t i = 0; i < addresses.size(); ++i) {
    builder.AddBitInstruction(::Instruction::kClearBit, firstRow + i, addresses[i], At(line++));
  }
  int64_t tableLine = 1000;
  for (const SystemBit& bit : kSystemBits) builder.AddBitsTableRow(bit.name, bit.address, At(tableLine++));
  for (uint32_t i = 0; i < addresses.size(); ++i) {
    builder.AddBitsTableRow("b" + std::to_string(i), addresses[i], At(tableLine++));
  }
  const Listing listing = builder.Finish();
  const size_t n = addresses.size();
  ASSERT_EQ(listing.InstructionCount(), 3 * n);
  // All three references to one address, and its table row, must share one slot, and that slot
  // must differ from every earlier address's slot.
  for (size_t i = 0; i < n; ++i) {
    const uint32_t slot = listing.Code()[i].operand;
    EXPECT_EQ(listing.Address(slot), addresses[i]);
    EXPECT_EQ(listing.Code()[n + i].operand, slot) << addresses[i];
    EXPECT_EQ(listing.Code()[2 * n + i].operand, slot) << addresses[i];
    EXPECT_EQ(listing.FindBit("b" + std::to_string(i))->slot, slot) << addresses[i];
    for (size_t j = 0; j < i; ++j) EXPECT_NE(listing.Code()[j].operand, slot);
  }
}

// Names are found whatever their letter case, among many, and the first row of a name counts;
// variables likewise.
TEST(ListingBuilder, FindsEachNameByItsCaseKeyAmongMany) {
  // "COUNT7" differs from "count7" only in case, so it must take no new slot. That leaves exactly
  // kNames slots, numbered in order of first use.
  constexpr int kNames = 2000;
  ListingBuilder builder;
  int64_t line = 1;
  for (int i = 0; i < kNames; ++i) {
    builder.AddInstruction({::Instruction::kInc, Operand::Text("count" + std::to_string(i)), At(line++)});
  }
  builder.AddInstruction({::Instruction::kInc, Operand::Text("COUNT7"), At(line++)});
  for (const SystemBit& bit : kSystemBits) builder.AddBitsTableRow(bit.name, bit.address, At(line++));
  for (int i = 0; i < kNames; ++i) {
    builder.AddBitsTableRow("xIn" + std::to_string(i), "$Bits" + std::to_string(i) + ":#0", At(line++));
  }
  // The search for "XIN5" must still find the first row, "xIn5" at "$Bits5:#0".
  builder.AddBitsTableRow("XIN5", "$Bits99999:#1", At(line++));  // a later row of a name
  const Listing listing = builder.Finish();
  ASSERT_EQ(listing.VariableSlots(), static_cast<size_t>(kNames));
  for (int i = 0; i < kNames; ++i) {
    const std::string n = std::to_string(i);
    const std::optional<Watched> bit = listing.FindBit("XIN" + n);
    ASSERT_TRUE(bit.has_value()) << n;
    EXPECT_EQ(listing.Address(bit->slot), "$Bits" + n + ":#0");
    EXPECT_EQ(bit->name, "xIn" + n);
    const std::optional<Watched> variable = listing.FindVariable("Count" + n);
    ASSERT_TRUE(variable.has_value()) << n;
    EXPECT_EQ(variable->slot, static_cast<uint32_t>(i));
    EXPECT_EQ(variable->name, "count" + n);
  }
  EXPECT_FALSE(listing.FindBit("xin" + std::to_string(kNames)).has_value());
  EXPECT_FALSE(listing.FindVariable("count-1").has_value());
  // "count1" is a variable, not a bit, so the bit search must miss it.
  EXPECT_FALSE(listing.FindBit("count1").has_value());
}

}  // namespace

// The listing built from the compiler's records as it writes its text is the listing that
// text decodes to, line numbers included, whatever the compiler writes; so is the one built
// from the records when no text is written.
TEST(ListingRecorder, BuildsTheListingTheEmittedTextDecodes) {
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    // Each seed is compiled with both settings of parallelAsOr, 400 runs in all.
    for (const bool parallelAsOr : {true, false}) {
      const std::string program = RandomMachineProgram(seed, seed % 2 == 0);
      const std::unique_ptr<Compilation> compiled =
          Compilation::Compile(program, "p.ld", {.parallelAsOr = parallelAsOr});
      ASSERT_FALSE(compiled->HasError());
      StringSink text;
      ListingRecorder records;
      // One pass writes the text into `text` and the records into `records`.
      compiled->EmitListing(text, {}, &records);
      const Listing decoded = Listing::Decode(text.text);
      ASSERT_TRUE(records.Finish() == decoded) << "seed " << seed;
      // And when the records are all that is wanted, and no text is made.
      const std::unique_ptr<Compilation> again =
          Compilation::Compile(program, "p.ld", {.parallelAsOr = parallelAsOr});
      ListingRecorder alone;
      again->EmitRecords(alone);
      ASSERT_TRUE(alone.Finish() == decoded) << "records alone, seed " << seed;
    }
  }
}

// A record no listing may hold is refused at its line; every record after it is ignored, and
// Finish throws the first refusal.
TEST(ListingRecorder, RefusesAtTheFirstBadRecordsLine) {
  using I = ::Instruction;
  struct Case {
    std::function<void(ListingRecorder&)> records;
    int64_t line;
    std::string reason;
  };
  // Only the system rows are added, so "$Bits9:#1" is absent from the table.
  const auto table = [](ListingRecorder& recorder) {
    int64_t line = 100;
    for (const SystemBit& bit : kSystemBits) recorder.BitsTableRow(bit.name, bit.address, line++);
  };
  const Case cases[] = {
      {[](ListingRecorder& r) {
         r.Code(I::kSetBit, "vmSysBits:#Mcr", 1);
         r.Unreadable("*ERROR*", 2);
         r.Code(I::kGoto, "Nowhere", 3);
       }, 2, "unknown instruction \"*ERROR*\""},
      {[](ListingRecorder& r) { r.Code(I::kGoto, "Nowhere", 4); }, 4, "unknown label \"Nowhere\""},
      {[](ListingRecorder& r) { r.Code(I::kSetBit, "$Bits9:#1", 5); }, 5,
       "address \"$Bits9:#1\" is not in the bits table"},
      {[](ListingRecorder& r) { r.Code(I::kLoadA, "99999999999", 6); }, 6,
       "outside the 32-bit range"},
      {[](ListingRecorder& r) {
         r.Label("Twice", 7);
         r.Code(I::kAddR, "", 7);
         r.Label("Twice", 8);
       }, 8, "defined twice"},
      {[](ListingRecorder& r) {
         r.NumberedLabel("L0", 0, 1);
         r.GotoNumbered("L0", 0, 1);
         r.GotoNumbered("END_Lbl5", 5, 2);
       }, 2, "unknown label \"END_Lbl5\""},
      {[](ListingRecorder& r) {
         r.NumberedLabel("L3", 3, 6);
         r.Code(I::kAddR, "", 6);
         r.NumberedLabel("L3", 3, 9);
       }, 9, "label \"L3\" is defined twice"},
  };
  for (const Case& c : cases) {
    ListingRecorder recorder;
    c.records(recorder);
    table(recorder);
    // The try wraps only Finish, so the recorder must hold refusals until Finish; a throw from an
    // earlier call would escape the test.
    try {
      recorder.Finish();
      ADD_FAILURE() << "accepted: " << c.reason;
    } catch (const ListingError& error) {
      EXPECT_EQ(error.where.line, c.line) << c.reason;
      EXPECT_NE(error.where.reason.find(c.reason), std::string::npos)
          << error.where.reason << "\nexpected: " << c.reason;
    }
  }
  // A value that reads as a number is one, as in the text.
  ListingRecorder numbers;
  // The text " -12 ", spaces included, must become the number -12. The next call passes the number
  // 7 directly.
  numbers.Code(I::kLoadA, " -12 ", 1);
  numbers.Code(I::kLoadB, 7, 2);
  table(numbers);
  const Listing listing = numbers.Finish();
  EXPECT_EQ(listing.Code()[0].code, Op::kLoadANumber);
  EXPECT_EQ(listing.Code()[0].Number(), -12);
  EXPECT_EQ(listing.Code()[1].code, Op::kLoadBNumber);
  EXPECT_EQ(listing.LineOf(1), 2);
}
