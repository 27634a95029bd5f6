// Checks one property of a program for every input sequence from power-up: bounded model
// checking finds the shortest run that breaks it, k-induction proves it at any depth.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/listing.h"
#include "prove/properties.h"
#include "prove/scan_encoder.h"

struct Verdict {
  enum class Kind : uint8_t { kProved, kViolated, kUnknown };
  Kind kind = Kind::kUnknown;
  // kViolated: the scan the property breaks at; kUnknown: the scans checked without a
  // violation (scans 0 to scan - 1).
  uint64_t scan = 0;
  // kViolated: the inputs' values before each scan, 0 to `scan`, in the order of Inputs().
  std::vector<std::vector<uint8_t>> inputs;
  // kViolated: values after scan `scan` that would have kept the property; at least one
  // differs from what the program gives there.
  std::vector<std::pair<Watched, int32_t>> expected;
};

struct CheckOptions {
  std::chrono::milliseconds timeout{5000};
  EncodingFault fault = EncodingFault::kNone;
  // The deepest run from power-up to look at before answering unknown; none by default.
  uint64_t maxScans = UINT64_MAX;
};

class Checker {
 public:
  // `assumptions` hold after every scan of the input sequences that count. Throws
  // EncodingError for code that loops.
  Checker(const Listing& listing, std::vector<Expr> assumptions, CheckOptions options);

  Verdict Check(const Property& property) const;

  // The bits the program never writes, which the outside sets before each scan: every named
  // bit of the program that no instruction writes.
  const std::vector<Watched>& Inputs() const { return inputs_; }

 private:
  const Listing& listing_;
  std::vector<Expr> assumptions_;
  CheckOptions options_;
  std::vector<Watched> inputs_;
  // One context for every property: making one costs more than many small checks.
  std::unique_ptr<z3::context> context_;
  std::unique_ptr<ScanEncoder> encoder_;
  std::unique_ptr<z3::tactic> bitVectors_;
};

// The bits the program never writes, as Checker::Inputs gives them.
std::vector<Watched> InputsOf(const Listing& listing);
