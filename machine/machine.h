// The virtual PLC machine: the memory of one decoded listing (bits, variables, registers) and
// the scan, one pass over the code in a tight loop. Probes let a caller see a bit's value at
// chosen instruction points of each scan; forcing holds a bit or variable against the program.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/listing.h"
#include "machine/scan_code.h"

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
  // `listing`. `decoding` chooses the code the scan runs; both give the same results.
  explicit Machine(const Listing& listing, Decoding decoding = Decoding::kFused);

  // One pass from the first instruction to the end. Throws MachineFault when the scan runs
  // more instructions than the watchdog allows; the machine is then left as the scan left it.
  void Scan();
  // Power-up again: every bit, variable and register 0. Probes stay.
  void PowerUp();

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
  // Sets a bit or a variable between scans, as inputs are latched; a forced one keeps its
  // forced value.
  void SetBit(uint32_t slot, bool value) {
    if (forced_.bits[slot] == 0) bits_[slot] = value ? 1 : 0;
  }
  int32_t Variable(uint32_t slot) const { return variables_[slot]; }
  void SetVariable(uint32_t slot, int32_t value) {
    if (forced_.variables[slot] == 0) variables_[slot] = value;
  }
  // A bit as 0 or 1, or a variable's value.
  int32_t Value(const Watched& watched) const;
  void SetValue(const Watched& watched, int32_t value);

  // --- forcing ---
  // Holds `target` at `value` (a bit at 1 for any value but 0) from now on: the program's
  // writes and SetValue leave it, every scan, until it is released. Costs the scan nothing:
  // the instructions that write it are left out of the code the scan runs.
  void Force(const Watched& target, int32_t value);
  // Gives `target` back to the program: it keeps its value until the program (from the next
  // scan) or SetValue writes it.
  void Release(const Watched& target);
  void ReleaseAll();
  bool IsForced(const Watched& target) const;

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
    uint32_t instruction;
    uint32_t bitSlot;
    Step original;  // what runs at the point once the probe has looked
  };

  // The code the scan runs, made again after probes or forcing changed.
  void Rebuild();
  void RunScan();
  [[noreturn]] void Trip(uint64_t executed, uint32_t step);

  const Listing& listing_;
  Decoding decoding_;
  ForcedSlots forced_;
  std::optional<ScanCode> code_;  // nothing until the first scan after a change
  std::vector<uint8_t> bits_;     // 0 or 1 each
  std::vector<int32_t> variables_;
  std::vector<ProbeSite> probes_;
  std::vector<uint8_t> probeValues_;
  int32_t a_ = 0, b_ = 0, r_ = 0;
  uint64_t executed_ = 0;
  uint64_t watchdog_;
  uint64_t scans_ = 0;
};
