// korvane-prove's run: compiles the program as compiler mode does, checks each property of
// the properties file and prints one answer a property; writes counterexamples when asked.
#pragma once
#include <string>
#include <vector>

#include "prove/scan_encoder.h"

struct RunEnvironment;

// Exit code 0 when every property is proved, 1 when one is violated or unknown, 2 when the
// command line or a file stops the check.
int RunProver(const std::vector<std::string>& args, RunEnvironment& env);

// The same with a wrong encoding, for the tests that show the soundness check catches one.
int RunProver(const std::vector<std::string>& args, RunEnvironment& env, EncodingFault fault);

extern const char* const kProveHelpText;
