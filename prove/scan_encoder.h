// One scan of a decoded listing as a formula: the machine's state after the scan as Z3 terms
// over its state before, built instruction by instruction from the plain decoded code.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <z3++.h>

#include "machine/listing.h"

// The code cannot be turned into a formula (it loops).
class EncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A wrong encoding of one instruction, for the tests that show the soundness check catches
// it. Nothing but a test chooses anything other than kNone.
enum class EncodingFault : uint8_t {
  kNone,
  kGreaterAsGreaterOrEqual,  // vmSkipIfFlagSet GT taken as GE
};

// The machine's memory as terms: every bit slot (Bool), every variable slot, then the
// registers A, B and R (32-bit vectors).
struct MachineTerms {
  std::vector<z3::expr> values;
};

class ScanEncoder {
 public:
  // Throws EncodingError for code that jumps back.
  ScanEncoder(const Listing& listing, z3::context& context,
              EncodingFault fault = EncodingFault::kNone);

  // Power-up: every bit, variable and register 0.
  MachineTerms PowerUp() const;
  // A state of fresh constants named after `prefix`.
  MachineTerms Fresh(const std::string& prefix) const;
  // The state after one scan from `before`.
  MachineTerms Scan(const MachineTerms& before) const;

  size_t BitIndex(uint32_t slot) const { return slot; }
  size_t VariableIndex(uint32_t slot) const { return bitCount_ + slot; }
  size_t Size() const { return bitCount_ + variableCount_ + 3; }
  // The term of a watched bit (Bool) or variable (32-bit) in `state`.
  z3::expr Term(const MachineTerms& state, const Watched& watched) const;

 private:
  size_t A() const { return bitCount_ + variableCount_; }
  size_t B() const { return A() + 1; }
  size_t R() const { return A() + 2; }

  const Listing& listing_;
  z3::context& context_;
  EncodingFault fault_;
  size_t bitCount_;
  size_t variableCount_;
};
