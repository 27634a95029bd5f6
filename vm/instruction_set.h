// The listing's instructions: one row each, with its mnemonic and the shape of its operand,
// and the condition names of vmSkipIfFlagSet. The emitter prints from these rows and the
// machine decodes by them, so the two cannot disagree about a name or an operand.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

enum class Instruction : uint8_t {
  kSetBit, kClearBit, kGetBit, kPutBit, kSkipIfBitSet, kSkipIfBitClear,
  kGoto, kClear, kLoadA, kLoadB, kLoadR, kStoreR, kSub, kSkipIfFlagSet, kInc, kIncTmr,
  kAddR, kSubR, kMulR, kDivR, kModR,
};

enum class OperandShape : uint8_t {
  kBit,        // an address of the bits table ("PortD:#2", "$Bits0:#3", "vmSysBits:#RungTop")
  kLabel,      // a label of the listing
  kVariable,   // a variable's name
  kValue,      // a number by the number rule, else a variable's name
  kNone,       // nothing: the operand field is empty
  kCondition,  // a condition name (kConditions)
};

struct InstructionRow {
  Instruction id;
  std::string_view mnemonic;
  OperandShape operand;
};

inline constexpr InstructionRow kInstructions[] = {
    {Instruction::kSetBit, "vmSetBit", OperandShape::kBit},
    {Instruction::kClearBit, "vmClearBit", OperandShape::kBit},
    {Instruction::kGetBit, "vmGetBit", OperandShape::kBit},
    {Instruction::kPutBit, "vmPutBit", OperandShape::kBit},
    {Instruction::kSkipIfBitSet, "vmSkipIfBitSet", OperandShape::kBit},
    {Instruction::kSkipIfBitClear, "vmSkipIfBitClear", OperandShape::kBit},
    {Instruction::kGoto, "vmGoto", OperandShape::kLabel},
    {Instruction::kClear, "vmClear", OperandShape::kVariable},
    {Instruction::kLoadA, "vmLoadA", OperandShape::kValue},
    {Instruction::kLoadB, "vmLoadB", OperandShape::kValue},
    {Instruction::kLoadR, "vmLoadR", OperandShape::kValue},
    {Instruction::kStoreR, "vmStoreR", OperandShape::kVariable},
    {Instruction::kSub, "vmSub", OperandShape::kNone},
    {Instruction::kSkipIfFlagSet, "vmSkipIfFlagSet", OperandShape::kCondition},
    {Instruction::kInc, "vmInc", OperandShape::kVariable},
    {Instruction::kIncTmr, "vmIncTmr", OperandShape::kVariable},
    // R := A op B, wrapping; no status bit changes (see docs/formats.md for division by 0).
    {Instruction::kAddR, "vmAddR", OperandShape::kNone},
    {Instruction::kSubR, "vmSubR", OperandShape::kNone},
    {Instruction::kMulR, "vmMulR", OperandShape::kNone},
    {Instruction::kDivR, "vmDivR", OperandShape::kNone},
    {Instruction::kModR, "vmModR", OperandShape::kNone},
};

constexpr const InstructionRow& RowOf(Instruction id) {
  return kInstructions[static_cast<size_t>(id)];
}

// The mnemonic of `id`, checked at compile time to take an operand of `shape`: an emitter
// function that prints an operand of the wrong shape does not build.
template <Instruction id, OperandShape shape>
constexpr std::string_view MnemonicOf() {
  static_assert(RowOf(id).id == id, "kInstructions is in the order of Instruction");
  static_assert(RowOf(id).operand == shape, "the operand's shape differs from the table's");
  return RowOf(id).mnemonic;
}

// What vmSkipIfFlagSet tests: the outcome of the last vmSub, A - B, taken exactly.
enum class Condition : uint8_t {
  kLessOrEqual, kGreaterOrEqual, kGreater, kEqual, kLess, kNotEqual,
};

struct ConditionRow {
  std::string_view name;
  Condition condition;
};

inline constexpr ConditionRow kConditions[] = {
    {"LE", Condition::kLessOrEqual},   // A - B <= 0
    {"LEZ", Condition::kLessOrEqual},  // A - B <= 0, the same test
    {"GE", Condition::kGreaterOrEqual},  // A - B >= 0
    {"GT", Condition::kGreater},       // A - B > 0
    {"EQ", Condition::kEqual},         // A - B = 0
    {"LT", Condition::kLess},          // A - B < 0
    {"NE", Condition::kNotEqual},      // A - B != 0
};

// The first row named `name`, for a condition the compiler writes.
constexpr std::string_view ConditionName(Condition condition) {
  for (const ConditionRow& row : kConditions) {
    if (row.condition == condition) return row.name;
  }
  return {};
}

// Listing lines other than instructions, as the emitter writes them.
namespace listing_syntax {
inline constexpr std::string_view kCommentMargin = "                            ; ";  // 28 blanks
inline constexpr std::string_view kOperandEnd = " ; ";     // ends an instruction's operand
inline constexpr std::string_view kLabelEnd = ": ";        // follows a label
inline constexpr std::string_view kBitsTableHeader = ";=== Bits Table ===";
inline constexpr std::string_view kRowStart = "; ";        // a bits-table row: "; name = address"
inline constexpr std::string_view kRowSeparator = " = ";
}  // namespace listing_syntax

// The machine's own bits, in the order the bits table lists them first. The machine keeps
// them at fixed slots, in this order.
struct SystemBit {
  std::string_view name;
  std::string_view address;
};

enum SystemSlot : uint32_t {
  kCarrySlot, kZeroSlot, kNegativeSlot, kMcrSlot, kRungTopSlot, kAccumulatorSlot,
};

inline constexpr SystemBit kSystemBits[] = {
    {"$carry", "vmStatus:#Carry"},       {"$zero", "vmStatus:#Zero"},
    {"$negative", "vmStatus:#Neg"},      {"$mcr", "vmSysBits:#Mcr"},
    {"$rung_top", "vmSysBits:#RungTop"}, {"$Bit", "vmSysBits:#Bit"},
};
