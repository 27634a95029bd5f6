// A run kept for replay on a picture: the values of chosen signals (probes, bits, variables)
// after every scan, stored as their changes from one scan to the next, so a long run costs
// what changes in it rather than its length times its signals.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/number_table.h"
#include "machine/simulation.h"

class RunRecording : public ScanObserver {
 public:
  struct Signal {
    enum class Kind : uint8_t { kProbe, kBit, kVariable };
    Kind kind;
    uint32_t index;  // the probe's number (Machine::AddProbe), or the bit's or variable's slot
  };

  explicit RunRecording(const Machine& machine) : machine_(machine) {}

  // The signal's number in the recording; a signal asked for twice keeps its first number.
  // Signals are added before the run.
  uint32_t Add(Signal signal);
  const std::vector<Signal>& Signals() const { return signals_; }
  // The machine's value of signal `number` now.
  int32_t Current(uint32_t number) const { return Value(signals_[number]); }

  void AfterScan(uint64_t scan, std::span<const int32_t> values) override;
  void Finish(uint64_t scans) override { scans_ = scans; }
  uint64_t Scans() const { return scans_; }

  // The changes, as decimal numbers separated by commas. Every signal is 0 before scan 0
  // (power-up; a probe that was not reached counts as 0). Each scan where a signal changed
  // gives, in scan order: the scans since the last such scan (from scan -1 for the first),
  // the number of signals that changed, then each of them: its number, followed by its new
  // value when it is a variable (a probe or bit changes only by turning over).
  std::string_view Changes() const { return changes_; }

 private:
  int32_t Value(const Signal& signal) const;
  void Put(int64_t number);

  const Machine& machine_;
  std::vector<Signal> signals_;
  NumberTable numberOf_;  // by kind and index: a flat table, one slot per signal
  std::vector<int32_t> values_;     // after the last scan
  std::vector<uint32_t> changed_;   // during a scan: the signals that changed
  std::string changes_;
  int64_t lastChange_ = -1;
  uint64_t scans_ = 0;
};
