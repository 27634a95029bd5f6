// One run of korvane-sim: what its `main` and the tests call, on the environment they give.
#pragma once
#include <string>
#include <vector>

class LineWriter;
struct LiveRunInput;
struct RunEnvironment;

// What serves --serve: the live server, which the tests and korvane-sim-serve link. korvane-sim
// itself hands --serve to korvane-sim-serve, so it never loads the server's libraries.
using ServeFunction = int (*)(const LiveRunInput& input, LineWriter& out, LineWriter& errors);

// The simulator with the command line's arguments (without the program name); returns the
// exit code: 0 when every expectation held, 1 when one failed or an input was bad, 2 for a
// usage error.
int RunSimulator(const std::vector<std::string>& args, RunEnvironment& env);

// The same, with --serve served by `serve`; null when the caller never passes --serve on.
int RunSimulatorServedBy(const std::vector<std::string>& args, RunEnvironment& env,
                         ServeFunction serve);
