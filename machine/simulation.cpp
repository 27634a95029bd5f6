// The run of a stimulus scan by scan: its lines applied in file order before each scan, its
// expectations after it.
#include "machine/simulation.h"

#include <algorithm>

Simulation::Simulation(Machine& machine, const Stimulus& stimulus, std::vector<Watched> watches)
    : machine_(machine), stimulus_(stimulus), watches_(std::move(watches)),
      values_(watches_.size()) {}

std::vector<ExpectationFailure> Simulation::Run(uint64_t count) {
  std::vector<ExpectationFailure> failures;
  while (nextScan_ < count) Step(failures);
  for (ScanObserver* observer : observers_) observer->Finish(count);
  return failures;
}

void Simulation::Step(std::vector<ExpectationFailure>& failures) {
  using Action = StimulusStep::Action;
  const uint64_t scan = nextScan_++;
  const std::vector<StimulusStep>& steps = stimulus_.steps;
  const size_t first = nextStep_;
  // Steps are taken in order while their scan equals this one. A step whose scan is below the
  // current one stops this loop for good, so the stimulus must be sorted by scan.
  for (; nextStep_ < steps.size() && steps[nextStep_].scan == scan; ++nextStep_) {
    const StimulusStep& step = steps[nextStep_];
    for (const Assignment& line : step.values) {
      switch (step.action) {
        case Action::kSet: machine_.SetValue(line.target, line.value); break;
        case Action::kForce: Force(line.target, line.value); break;
        case Action::kRelease: Release(line.target); break;
        // Expectations are checked after the scan, not here.
        case Action::kExpect: break;
      }
    }
  }
  // If the scan throws MachineFault, nextScan_ and nextStep_ have already moved past it, and its
  // expectations and observers are skipped.
  machine_.Scan();
  for (size_t i = first; i < nextStep_; ++i) {
    if (!steps[i].Expect()) continue;
    for (const Assignment& expected : steps[i].values) {
      const int32_t got = machine_.Value(expected.target);
      if (got != expected.value) {
        failures.push_back({steps[i].line, scan, expected.target.name, expected.value, got});
      }
    }
  }
  // The watched values are read once into values_, and every observer gets the same span.
  for (size_t i = 0; i < watches_.size(); ++i) values_[i] = machine_.Value(watches_[i]);
  for (ScanObserver* observer : observers_) observer->AfterScan(scan, values_);
}

void Simulation::Reset() {
  // Both the machine's forcing and forces_ are cleared, so the two stay in step.
  ReleaseAll();
  machine_.PowerUp();
  nextStep_ = 0;
  nextScan_ = 0;
}

std::vector<const StimulusStep*> Simulation::Unchecked() const {
  std::vector<const StimulusStep*> unchecked;
  // Steps from nextStep_ on were never applied; only those carrying expectations are listed.
  for (size_t i = nextStep_; i < stimulus_.steps.size(); ++i) {
    if (stimulus_.steps[i].Expect()) unchecked.push_back(&stimulus_.steps[i]);
  }
  return unchecked;
}

namespace {

bool Same(const Watched& a, const Watched& b) { return a.kind == b.kind && a.slot == b.slot; }

}  // namespace

// The machine holds what is forced; the list only remembers what and in which order, for
// those who show or record it.
void Simulation::Force(const Watched& target, int32_t value) {
  machine_.Force(target, value);
  const auto at = std::find_if(forces_.begin(), forces_.end(),
                               [&](const Assignment& force) { return Same(force.target, target); });
  // Forcing a target again updates its value but keeps its first position in the list.
  if (at != forces_.end()) {
    at->value = value;
  } else {
    forces_.push_back({target, value});
  }
}

void Simulation::Release(const Watched& target) {
  machine_.Release(target);
  std::erase_if(forces_, [&](const Assignment& force) { return Same(force.target, target); });
}

void Simulation::ReleaseAll() {
  machine_.ReleaseAll();
  forces_.clear();
}
