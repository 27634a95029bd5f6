// Compiler mode: each input compiled on its own, diagnostics on standard error, outputs
// written atomically, and an exit status a build system can trust.
#pragma once

struct Options;
struct RunEnvironment;

int RunCompilerMode(const Options& options, RunEnvironment& env);
