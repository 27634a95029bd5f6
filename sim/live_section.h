// The live page's controls: run, pause, step, speed and reset; the watched values with their
// forces; and the script that follows the server's events, paints the rungs and sends what
// the user clicks (an input contact or I/O row toggles the input).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diagram/page.h"
#include "sim/run_section.h"

struct LiveView {
  int64_t cycleMicros = 0;
  std::string kinds;  // one letter per signal: "p" power, "b" bit, "v" variable
  // Per rung, for each element in the order of its id: the signal of its power and of its
  // bit or value, -1 for none (as RunView::rungSignals).
  std::vector<std::vector<int32_t>> rungSignals;
  std::vector<RunView::Watch> watches;
  std::vector<std::string> inputs;  // the bits the page may set: those the program never writes
  std::string stimulus;             // the stimulus file's name; empty when there is none
};

// Section id "live".
std::unique_ptr<PageSection> LiveSection(LiveView view);
