// The page's view of a run: a scan slider with play and pause over the recorded scans, the
// watched values beside the diagram, and the page's own script, which colours the wires and
// elements that carry power and the bits that are set at the scan shown.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diagram/page.h"
#include "machine/simulation.h"

class RunRecording;

struct RunView {
  struct Watch {
    std::string name;
    uint32_t signal;  // in the recording
  };

  const RunRecording* recording = nullptr;
  int64_t cycleMicros = 0;
  // Per rung, for each of its elements in the order of the drawing's ids ("rNeI"): the
  // recording's signal of the power leaving it, then of its bit (contacts and coils), -1 for
  // none.
  std::vector<std::vector<int32_t>> rungSignals;
  std::vector<Watch> watches;
  std::string stimulus;  // the stimulus file's name; empty when there is none
  size_t expectations = 0;  // checked
  std::vector<ExpectationFailure> failures;
  size_t unchecked = 0;  // expectations after the last scan
};

// Section id "simulation". The page refers to the recording, which must outlive it.
std::unique_ptr<PageSection> RunSection(RunView view);
