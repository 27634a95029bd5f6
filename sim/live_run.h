// korvane-sim --serve: the program's page made live and served, the machine running in real
// time against the stimulus, until the user stops it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "live/live_server.h"
#include "machine/stimulus.h"

class LineWriter;
class SimPage;

struct LiveRunInput {
  SimPage& page;           // the program's page
  const Listing& listing;  // the listing the page was made with
  const ScanClock& clock;
  const Stimulus& stimulus;
  std::string stimulusName;
  std::vector<Watched> watches;
  ServeSettings settings;
};

// Serves until SIGINT, SIGTERM or SIGHUP; returns the exit code. Expectations of the stimulus
// that fail are reported on `errors` as they fail.
int ServeProgram(const LiveRunInput& input, LineWriter& out, LineWriter& errors);
