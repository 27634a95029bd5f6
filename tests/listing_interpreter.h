// Runs the bit instructions of a VM listing, one scan at a time, over a memory of bits, so a
// test can check what a listing computes rather than how its text reads.
#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A listing the interpreter will not run: a line outside the bit subset, a bit missing from the
// bits table, an unknown label or a jump that could loop. Tests let it propagate, so the
// failure names the line instead of the listing being half run.
class ListingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ListingInterpreter {
 public:
  // Reads the listing (instruction lines, comment lines, labels, then the bits table), with
  // CR LF or LF line ends. Every bit starts cleared.
  explicit ListingInterpreter(std::string_view listing);

  // Runs the instructions once from the top.
  void RunScan();

  // Bits by their ladder name, resolved through the listing's own bits table.
  bool Bit(std::string_view bitName) const;
  void SetBit(std::string_view bitName, bool value);

 private:
  enum class Op { GetBit, PutBit, SetBit, ClearBit, SkipIfBitSet, SkipIfBitClear, Goto };
  struct Instruction {
    Op op;
    std::string operand;  // an assembly name, or the label of a vmGoto
    size_t line;          // 1-based, for messages
    size_t target = 0;    // a vmGoto's destination: index of the next instruction after the label
  };

  void ReadLine(std::string_view text, size_t line);
  void ReadInstruction(std::string_view text, size_t line);
  void ReadBitsRow(std::string_view text, size_t line);
  void ResolveJumps();
  void CheckOperands() const;
  const std::string& AssemblyName(std::string_view bitName) const;

  std::vector<Instruction> code_;
  std::unordered_map<std::string, size_t> labels_;
  bool inBitsTable_ = false;
  // Upper-cased bit name to assembly name; the first row of a name wins.
  std::unordered_map<std::string, std::string> assemblyOf_;
  std::unordered_set<std::string> tableAssemblyNames_;
  std::unordered_map<std::string, bool> memory_;  // keyed by assembly name
};
