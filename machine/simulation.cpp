#include "machine/simulation.h"

Simulation::Simulation(Machine& machine, const Stimulus& stimulus, std::vector<Watched> watches)
    : machine_(machine), stimulus_(stimulus), watches_(std::move(watches)) {}

std::vector<ExpectationFailure> Simulation::Run(uint64_t count) {
  std::vector<ExpectationFailure> failures;
  std::vector<int32_t> values(watches_.size());
  const std::vector<StimulusStep>& steps = stimulus_.steps;
  for (uint64_t scan = 0; scan < count; ++scan) {
    const size_t first = nextStep_;
    for (; nextStep_ < steps.size() && steps[nextStep_].scan == scan; ++nextStep_) {
      if (steps[nextStep_].expect) continue;
      for (const Assignment& set : steps[nextStep_].values)
        machine_.SetValue(set.target, set.value);
    }
    machine_.Scan();
    for (size_t i = first; i < nextStep_; ++i) {
      if (!steps[i].expect) continue;
      for (const Assignment& expected : steps[i].values) {
        const int32_t got = machine_.Value(expected.target);
        if (got != expected.value) {
          failures.push_back({steps[i].line, scan, expected.target.name, expected.value, got});
        }
      }
    }
    for (size_t i = 0; i < watches_.size(); ++i) values[i] = machine_.Value(watches_[i]);
    for (ScanObserver* observer : observers_) observer->AfterScan(scan, values);
  }
  for (ScanObserver* observer : observers_) observer->Finish(count);
  return failures;
}

std::vector<const StimulusStep*> Simulation::Unchecked() const {
  std::vector<const StimulusStep*> unchecked;
  for (size_t i = nextStep_; i < stimulus_.steps.size(); ++i) {
    if (stimulus_.steps[i].expect) unchecked.push_back(&stimulus_.steps[i]);
  }
  return unchecked;
}
