// The virtual PLC machine: the memory of one decoded listing (bits, variables, registers) and
// the scan, one pass over the code in a tight loop. Probes let a caller see a bit's value at
// chosen instruction points of each scan, for drawing which elements carry power.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "machine/listing.h"

// A scan that jumped back more often than a scan may (the code loops).
class MachineFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Machine {
 public:
  // A scan ends with MachineFault after this many backward jumps; a compiled listing makes
  // none.
  static constexpr uint64_t kMaxBackJumpsPerScan = 10'000'000;

  // Power-up: every bit, variable and register 0. Keeps a reference to `listing`.
  explicit Machine(const Listing& listing);

  // One pass from the first instruction to the end.
  void Scan();
  // Power-up again: every bit, variable and register 0. Probes stay.
  void PowerUp();

  bool Bit(uint32_t slot) const { return bits_[slot] != 0; }
  void SetBit(uint32_t slot, bool value) { bits_[slot] = value ? 1 : 0; }
  int32_t Variable(uint32_t slot) const { return variables_[slot]; }
  void SetVariable(uint32_t slot, int32_t value) { variables_[slot] = value; }
  // A bit as 0 or 1, or a variable's value.
  int32_t Value(const Watched& watched) const;
  void SetValue(const Watched& watched, int32_t value);

  // Instructions executed by every scan so far.
  uint64_t InstructionsExecuted() const { return executed_; }
  const Listing& Program() const { return listing_; }

  // --- probes ---
  enum class ProbeValue : uint8_t { kOff = 0, kOn = 1, kNotReached = 2 };
  // From the next scan on, records bit `bitSlot` each time instruction `instruction` is
  // about to run (InstructionCount() means the end of the code). Returns the probe's number.
  uint32_t AddProbe(uint32_t instruction, uint32_t bitSlot);
  // What probe `probe` saw the last time the last scan reached it.
  ProbeValue Probe(uint32_t probe) const { return static_cast<ProbeValue>(probeValues_[probe]); }

 private:
  struct ProbeSite {
    uint32_t bitSlot;
    Op original;  // what runs at the point once the probe has looked
  };

  const Listing& listing_;
  std::vector<Op> probedCode_;  // the code with probes in place, once there is one
  const Op* code_;
  std::vector<uint8_t> bits_;   // 0 or 1 each
  std::vector<int32_t> variables_;
  std::vector<ProbeSite> probes_;
  std::vector<uint8_t> probeValues_;
  int32_t a_ = 0, b_ = 0, r_ = 0;
  uint64_t executed_ = 0;
};
