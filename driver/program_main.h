// The `main` of each program: the process made safe for files, the real files and standard
// streams handed to the program's run, and a last word for what the run could not report.
#pragma once
#include <string>
#include <vector>

struct RunEnvironment;

using RunFunction = int (*)(const std::vector<std::string>& args, RunEnvironment& env);

// Runs `run` on the command line's arguments; returns the exit code.
int ProgramMain(int argc, char** argv, RunFunction run);
