// The operation table: op codes with binary codes and templates, and the table lines that
// INCREMENT and ASSIGN render from it.
#include "io/line_writer.h"
#include "text/number.h"
#include "vm/vm_compiler.h"

namespace {

// A row that matches kUnknownOp is the fallback FindOp returns when no row matches the requested
// code; Op prints an "Unknown" line for it.
constexpr int32_t kUnknownOp = -1;
// These codes are the op values Mnemo0_1 registers for INC and for the two MOVE rows.
constexpr int32_t kIncrement = 6;
constexpr int32_t kSetLiteralToVariable = 4;
constexpr int32_t kSetVariableToVariable = 5;

// Replaces each "{N}" with operand N; a placeholder without an operand stays as written.
void WriteTemplate(LineWriter& sw, std::string_view pattern, const std::vector<std::string>& args) {
  size_t pos = 0;
  while (pos < pattern.size()) {
    const size_t open = pattern.find('{', pos);
    // With no further '{', or a '{' that is never closed, the rest of the pattern goes out
    // unchanged at the final Put.
    if (open == std::string_view::npos) break;
    const size_t close = pattern.find('}', open);
    if (close == std::string_view::npos) break;
    size_t index = 0;
    // An empty "{}" starts as not digits-only and is copied back literally. Index is summed even
    // past a non-digit, but it is only used when every character was a digit.
    bool digitsOnly = close > open + 1;
    for (size_t i = open + 1; i < close && digitsOnly; ++i) {
      digitsOnly = pattern[i] >= '0' && pattern[i] <= '9';
      index = index * 10 + static_cast<size_t>(pattern[i] - '0');
    }
    // The text before the placeholder is written first, then either the operand or the placeholder
    // itself. For example, "MOVE {0}, {1}" with {"x", "7"} gives "MOVE x, 7", while "{5}" with two
    // operands stays "{5}".
    sw.Put(pattern.substr(pos, open - pos));
    if (digitsOnly && index < args.size()) {
      sw.Put(args[index]);
    } else {
      sw.Put(pattern.substr(open, close + 1 - open));
    }
    pos = close + 1;
  }
  sw.Put(pattern.substr(pos));
}

}  // namespace

VM_OP::VM_OP(int32_t op, int32_t bin, std::string genLine)
    : fop(op), fbin(bin), fgenLine(std::move(genLine)) {}

// Each line is a label (or ten blanks to line up), the binary code in hex, the operands separated
// by commas, then " ; " and the rendered template.
void VM_OP::Generate(VM_COMPILER& vmc, LineWriter& sw, const std::vector<std::string>& args) const {
  // A pending label is used up here, so it stands on the first row emitted after it.
  if (vmc.NeedsToPopLabel) {
    sw.Put(vmc.PopLabel()).Put(": ");
  } else {
    sw.Put("          ");
  }
  sw.PutHex(static_cast<uint32_t>(fbin), 4);
  for (const std::string& arg : args) sw.Put(", ").Put(arg);
  sw.Put(" ; ");
  WriteTemplate(sw, fgenLine, args);
  sw.EndLine();
}

void VM_COMPILER::Mnemo0_1() {
  mnemo.emplace_back(1, 1, "SETBIT {0}");
  mnemo.emplace_back(2, 2, "CLEARBIT {0}");
  mnemo.emplace_back(3, 3, "COPYBIT {0}, {1}");
  mnemo.emplace_back(50, 50, "IF {0} THEN ");
  mnemo.emplace_back(51, 51, "IF NOT {0} THEN");
  mnemo.emplace_back(6, 6, "INC {0}");
  mnemo.emplace_back(5, 5, "MOVE {0}, {1}");
  // Codes 4 and 5 share one template and differ only in binary code: 4 takes a literal, 5 takes a
  // variable.
  mnemo.emplace_back(4, 4, "MOVE {0}, {1}");
  mnemo.emplace_back(60, 60, "ELSE");
  mnemo.emplace_back(61, 61, "END IF");
  mnemo.emplace_back(63, 63, "GOTO {0}");
  mnemo.emplace_back(64, 64, "SkipIfBitSet {0}");
  mnemo.emplace_back(65, 65, "SkipIfBitClear {0}");
}

// The whole table is scanned so the unknown-op row is remembered even when it comes after a match.
// The first row matching op wins.
const VM_OP& VM_COMPILER::FindOp(int32_t op) const {
  const VM_OP* fallback = nullptr;
  for (const VM_OP& row : mnemo) {
    if (row.Match(kUnknownOp)) fallback = &row;
    if (row.Match(op)) return row;
  }
  return *fallback;
}

bool VM_COMPILER::RequestOP(int32_t op) const { return !FindOp(op).Match(kUnknownOp); }

void VM_COMPILER::Op(int32_t op, const std::vector<std::string>& args) {
  const VM_OP& row = FindOp(op);
  // The operation table's lines are the old machine's, not this listing's instructions.
  RecordUnreadable(row.Match(kUnknownOp) ? "*" : "");
  if (row.Match(kUnknownOp)) {
    out_.Put("* Unknown : op = ").PutInt(op).EndLine();
  } else {
    row.Generate(*this, out_, args);
  }
  // The line count rises for unknown ops too, since they also print a line.
  ++line_;
}

void VM_COMPILER::INCREMENT(std::string_view varName) {
  if (IsNumber(varName)) {
    CompileError(std::string(varName) + " is not a variable");
    return;
  }
  if (!RequestOP(kIncrement)) {
    Oops("INCREMENT required");
    return;
  }
  Op(kIncrement, {std::string(varName)});
}

void VM_COMPILER::ASSIGN(std::string_view varName, int32_t value) {
  if (IsNumber(varName)) {
    CompileError(std::string(varName) + " is not a variable");
    return;
  }
  if (!RequestOP(kSetLiteralToVariable)) {
    Oops("SET_LITERAL_TO_VARIABLE required");
    return;
  }
  Op(kSetLiteralToVariable, {std::string(varName), std::to_string(value)});
}

void VM_COMPILER::ASSIGN(std::string_view varName, std::string_view src) {
  if (IsNumber(varName)) {
    CompileError(std::string(varName) + " is not a variable");
    return;
  }
  // A numeric source goes to the literal overload, so ASSIGN("x", "12") emits code 4, not 5.
  if (const std::optional<int32_t> value = ParseNumber(src)) {
    ASSIGN(varName, *value);
    return;
  }
  if (!RequestOP(kSetVariableToVariable)) {
    Oops("SET_VARIABLE_TO_VARIABLE required");
    return;
  }
  Op(kSetVariableToVariable, {std::string(varName), std::string(src)});
}

// The number is turned into text, and the string overload only reports a compile error.
void VM_COMPILER::IF_LES(std::string_view op1, int32_t op2) { IF_LES(op1, std::to_string(op2)); }

void VM_COMPILER::IF_LES(std::string_view op1, std::string_view op2) {
  CompileError("Must implement  IF " + std::string(op1) + " < " + std::string(op2));
}
