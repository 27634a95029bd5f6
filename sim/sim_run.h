// One run of korvane-sim: what its `main` and the tests call, on the environment they give.
#pragma once
#include <string>
#include <vector>

struct RunEnvironment;

// The simulator with the command line's arguments (without the program name); returns the
// exit code: 0 when every expectation held, 1 when one failed or an input was bad, 2 for a
// usage error.
int RunSimulator(const std::vector<std::string>& args, RunEnvironment& env);
