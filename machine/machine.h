// The virtual PLC machine: the memory of one decoded listing (bits, variables, registers) and
// the scan, one pass over the code in a tight loop. Probes let a caller see a bit's value at
// chosen instruction points of each scan, for drawing which elements carry power.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/listing.h"

// A scan the watchdog stopped: it ran more instructions than the watchdog allows.
class MachineFault : public std::runtime_error {
 public:
  MachineFault(std::string message, uint64_t scan, int64_t line)
      : std::runtime_error(std::move(message)), scan(scan), line(line) {}
  uint64_t scan;  // counted from 0
  int64_t line;   // of the listing, where the scan was stopped
};

class Machine {
 public:
  // Power-up: every bit, variable and register 0; the default watchdog. Keeps a reference to
  // `listing`.
  explicit Machine(const Listing& listing);

  // One pass from the first instruction to the end. Throws MachineFault when the scan runs
  // more instructions than the watchdog allows; the machine is then left as the scan left it.
  void Scan();

  // The watchdog: the most instructions a scan may run. It is checked at each backward jump
  // and at the end of the scan; code that never jumps back runs each instruction at most once.
  void SetWatchdog(uint64_t instructions) { watchdog_ = instructions; }
  uint64_t Watchdog() const { return watchdog_; }
  // A little above what a straight pass over `listing` can need: its instructions and a
  // quarter more, and 1,000 more still.
  static uint64_t DefaultWatchdog(const Listing& listing);
  // Scans run so far, the one a fault stopped included.
  uint64_t ScansRun() const { return scans_; }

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
  [[noreturn]] void Trip(uint64_t executed, uint32_t instruction);

  int32_t a_ = 0, b_ = 0, r_ = 0;
  uint64_t executed_ = 0;
  uint64_t watchdog_;
  uint64_t scans_ = 0;
};
