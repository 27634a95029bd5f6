// A run of the machine against a stimulus: values set and forced before each scan, the scan,
// expectations checked after it, and the watched values handed to observers (a trace table,
// a waveform, or whatever a caller records). A live run steps it one scan at a time.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/stimulus.h"

// Sees the watched values after every scan, in the order of the watches.
class ScanObserver {
 public:
  virtual ~ScanObserver() = default;
  virtual void AfterScan(uint64_t scan, std::span<const int32_t> values) = 0;
  // After the last scan; `scans` scans ran.
  virtual void Finish(uint64_t scans) { (void)scans; }
};

// An expectation that did not hold.
struct ExpectationFailure {
  int64_t line = 0;  // of the stimulus file
  uint64_t scan = 0;
  std::string name;
  int32_t expected = 0;
  int32_t got = 0;
};

class Simulation {
 public:
  Simulation(Machine& machine, const Stimulus& stimulus, std::vector<Watched> watches);
  const std::vector<Watched>& Watches() const { return watches_; }
  void AddObserver(ScanObserver& observer) { observers_.push_back(&observer); }

  // Runs scans 0 to count - 1. Returns the expectations that failed, in scan order;
  // expectations after the last scan are left unchecked (see Unchecked()). MachineFault
  // passes through.
  std::vector<ExpectationFailure> Run(uint64_t count);
  // Runs the next scan: the stimulus's lines for it, the scan, its expectations (those that
  // fail appended to `failures`), then the observers. MachineFault passes through.
  void Step(std::vector<ExpectationFailure>& failures);
  // The number of the scan Step runs next.
  uint64_t NextScan() const { return nextScan_; }
  // Power-up again: every value 0, nothing forced, the stimulus from its start, scan 0 next.
  void Reset();
  // The stimulus lines with expectations that the run did not reach.
  std::vector<const StimulusStep*> Unchecked() const;

  // A forced value holds against the program and the inputs at once and every scan, until
  // released: a rung that reads it sees the forced value, wherever the program writes it.
  void Force(const Watched& target, int32_t value);
  void Release(const Watched& target);
  void ReleaseAll();
  // What is forced, in the order it was first forced.
  const std::vector<Assignment>& Forces() const { return forces_; }

 private:
  Machine& machine_;
  const Stimulus& stimulus_;
  std::vector<Watched> watches_;
  std::vector<ScanObserver*> observers_;
  std::vector<int32_t> values_;  // the watched values after the last scan
  std::vector<Assignment> forces_;
  size_t nextStep_ = 0;
  uint64_t nextScan_ = 0;
};
