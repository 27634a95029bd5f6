// How korvane-sim reports an expectation that failed: one line on standard error,
// "file:line: expected NAME=VALUE at TIME (scan N), got VALUE".
#pragma once
#include <string_view>

#include "machine/simulation.h"

class LineWriter;

void ReportFailure(LineWriter& errors, std::string_view stimulusName, const ScanClock& clock,
                   const ExpectationFailure& failure);
