// A counterexample as a stimulus file: the inputs of each scan of the run that breaks a
// property, and an expectation that fails at the scan where it breaks.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "machine/listing.h"
#include "prove/checker.h"

// The stimulus that replays `verdict` (violated) on the program: `korvane-sim PROGRAM FILE`
// fails its last line's expectation at scan verdict.scan. `origin` names the property
// ("props:3"), `property` is its text.
std::string CounterexampleStimulus(const Verdict& verdict, const std::vector<Watched>& inputs,
                                   std::string_view origin, std::string_view property);
