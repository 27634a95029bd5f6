// A run of the machine against a stimulus: values set before each scan, the scan,
// expectations checked after it, and the watched values handed to observers (a trace table,
// a waveform, or whatever a caller records).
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
  // The stimulus lines with expectations that the run did not reach.
  std::vector<const StimulusStep*> Unchecked() const;

 private:
  Machine& machine_;
  const Stimulus& stimulus_;
  std::vector<Watched> watches_;
  std::vector<ScanObserver*> observers_;
  size_t nextStep_ = 0;
};
