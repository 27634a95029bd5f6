// Reading a listing into instructions, labels and the bits table, and running one scan.
#include "listing_interpreter.h"

#include <cctype>

namespace {

// A line that starts with this margin is a comment line and adds no instruction; a label in front
// of it still binds to the index of the next instruction read.
constexpr std::string_view kCommentMargin = "                            ; ";  // 28 blanks
constexpr std::string_view kBitsTableHeader = ";=== Bits Table ===";
// RunScan looks this name up in the bits table to find the accumulator that vmGetBit fills and
// vmPutBit reads, so a table without it loads but fails on the first scan.
constexpr std::string_view kAccumulator = "$Bit";

// Bit names match without regard to case because both table rows and lookups pass through here;
// "a" and "A" become one key.
std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Text before ": " that is not one word of letters, digits and underscores, such as "; x: y", ends
// the label scan and leaves the line to be read whole.
bool IsLabelName(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

[[noreturn]] void Fail(size_t line, std::string_view what, std::string_view text) {
  throw ListingError("listing line " + std::to_string(line) + ": " + std::string(what) + ": \"" +
                     std::string(text) + "\"");
}

}  // namespace

// Labels record code_.size() as they appear and operands are only checked against the table, which
// comes after the code, so both checks must wait until every line is read.
ListingInterpreter::ListingInterpreter(std::string_view listing) {
  size_t line = 0;
  while (!listing.empty()) {
    const size_t lf = listing.find('\n');
    std::string_view text = listing.substr(0, lf);
    listing.remove_prefix(lf == std::string_view::npos ? listing.size() : lf + 1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    ReadLine(text, ++line);
  }
  if (!inBitsTable_) throw ListingError("the listing has no bits table");
  ResolveJumps();
  CheckOperands();
}

void ListingInterpreter::ReadLine(std::string_view text, size_t line) {
  // A label stays open until the next line; several may stack up before one instruction.
  for (size_t colon = text.find(": "); colon != std::string_view::npos; colon = text.find(": ")) {
    const std::string_view label = text.substr(0, colon);
    if (!IsLabelName(label)) break;
    if (inBitsTable_) Fail(line, "label inside the bits table", text);
    if (!labels_.emplace(std::string(label), code_.size()).second) {
      Fail(line, "label defined twice", label);
    }
    text.remove_prefix(colon + 2);
  }
  if (text.empty() || text.starts_with(kCommentMargin)) return;
  if (text == kBitsTableHeader) {
    if (inBitsTable_) Fail(line, "second bits table", text);
    inBitsTable_ = true;
  } else if (inBitsTable_) {
    ReadBitsRow(text, line);
  } else {
    ReadInstruction(text, line);
  }
}

void ListingInterpreter::ReadInstruction(std::string_view text, size_t line) {
  struct Mnemonic {
    std::string_view text;
    Op op;
  };
  static constexpr Mnemonic kSubset[] = {
      {"vmGetBit", Op::GetBit},          {"vmPutBit", Op::PutBit},
      {"vmSetBit", Op::SetBit},          {"vmClearBit", Op::ClearBit},
      {"vmSkipIfBitSet", Op::SkipIfBitSet}, {"vmSkipIfBitClear", Op::SkipIfBitClear},
      {"vmGoto", Op::Goto},
  };
  // The body must be a mnemonic, one blank and a one-word operand: "vmGetBit $Bits0:#0 ; " gives
  // vmGetBit and $Bits0:#0, while two blanks leave an operand that starts with a blank and fails.
  const size_t commentStart = text.find(" ; ");
  if (commentStart == std::string_view::npos) Fail(line, "not an instruction line", text);
  const std::string_view body = text.substr(0, commentStart);
  const size_t blank = body.find(' ');
  if (blank == std::string_view::npos) Fail(line, "instruction without operand", text);
  const std::string_view mnemonic = body.substr(0, blank);
  const std::string_view operand = body.substr(blank + 1);
  if (operand.empty() || operand.find(' ') != std::string_view::npos) {
    Fail(line, "operand is not one word", text);
  }
  for (const Mnemonic& known : kSubset) {
    if (known.text == mnemonic) {
      code_.push_back({known.op, std::string(operand), line});
      return;
    }
  }
  Fail(line, "instruction outside the bit subset", text);
}

void ListingInterpreter::ReadBitsRow(std::string_view text, size_t line) {
  // The last " = " splits the row, so "; a = $Bits0:#0" gives bit name "a" and assembly name
  // "$Bits0:#0"; equals below 2 means nothing follows "; ".
  const size_t equals = text.rfind(" = ");
  if (!text.starts_with("; ") || equals == std::string_view::npos || equals < 2) {
    Fail(line, "not a bits table row", text);
  }
  const std::string_view bitName = text.substr(2, equals - 2);
  const std::string_view assemblyName = text.substr(equals + 3);
  // The name map keeps the first row per upper-cased name, but the set takes every row's assembly
  // name, so a later duplicate row's address still passes CheckOperands.
  assemblyOf_.emplace(UpperAscii(bitName), std::string(assemblyName));
  tableAssemblyNames_.emplace(assemblyName);
}

void ListingInterpreter::ResolveJumps() {
  for (size_t index = 0; index < code_.size(); ++index) {
    Instruction& instruction = code_[index];
    if (instruction.op != Op::Goto) continue;
    const auto label = labels_.find(instruction.operand);
    if (label == labels_.end()) {
      throw ListingError("listing line " + std::to_string(instruction.line) +
                         ": unknown label " + instruction.operand);
    }
    // Every jump going forward is what guarantees that a scan ends.
    if (label->second <= index) {
      // The check uses <= so a jump to its own label or to any label at or before it is refused:
      // in "Again: vmSetBit ...; vmGoto Again" the label is index 0 and the jump index 1.
      throw ListingError("listing line " + std::to_string(instruction.line) +
                         ": jump back to " + instruction.operand + " could loop");
    }
    // A label after the last instruction gives code_.size(), which ends the scan.
    instruction.target = label->second;
  }
}

// Operands are compared with assembly names, not bit names, since instructions address bits as the
// compiler wrote them.
void ListingInterpreter::CheckOperands() const {
  for (const Instruction& instruction : code_) {
    if (instruction.op != Op::Goto && !tableAssemblyNames_.contains(instruction.operand)) {
      throw ListingError("listing line " + std::to_string(instruction.line) + ": bit " +
                         instruction.operand + " is not in the bits table");
    }
  }
}

const std::string& ListingInterpreter::AssemblyName(std::string_view bitName) const {
  const auto row = assemblyOf_.find(UpperAscii(bitName));
  if (row == assemblyOf_.end()) {
    throw ListingError("bit " + std::string(bitName) + " is not in the bits table");
  }
  return row->second;
}

bool ListingInterpreter::Bit(std::string_view bitName) const {
  const auto value = memory_.find(AssemblyName(bitName));
  // A bit never written has no entry and reads as cleared.
  return value != memory_.end() && value->second;
}

void ListingInterpreter::SetBit(std::string_view bitName, bool value) {
  memory_[AssemblyName(bitName)] = value;
}

void ListingInterpreter::RunScan() {
  const std::string& accumulator = AssemblyName(kAccumulator);
  size_t pc = 0;
  while (pc < code_.size()) {
    const Instruction& instruction = code_[pc];
    // The counter moves past the current instruction before it runs, so a skip's extra increment
    // passes exactly one instruction and a skip on the last one simply ends the loop.
    ++pc;
    switch (instruction.op) {
      // Reading through operator[] adds a cleared entry for a bit never written, which keeps the
      // rule that every bit starts cleared.
      case Op::GetBit: memory_[accumulator] = memory_[instruction.operand]; break;
      case Op::PutBit: memory_[instruction.operand] = memory_[accumulator]; break;
      case Op::SetBit: memory_[instruction.operand] = true; break;
      case Op::ClearBit: memory_[instruction.operand] = false; break;
      case Op::SkipIfBitSet:
        if (memory_[instruction.operand]) ++pc;
        break;
      case Op::SkipIfBitClear:
        if (!memory_[instruction.operand]) ++pc;
        break;
      case Op::Goto: pc = instruction.target; break;
    }
  }
}
