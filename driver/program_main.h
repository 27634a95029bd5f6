// The `main` of each program: the process made safe for files, the real files and standard
// streams handed to the program's run, and a last word for what the run could not report.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct RunEnvironment;

using RunFunction = int (*)(const std::vector<std::string>& args, RunEnvironment& env);

// Runs `run` on the command line's arguments; returns the exit code. `name`, a string literal,
// is the program's name in the reports of what the run could not report itself.
int ProgramMain(int argc, char** argv, std::string_view name, RunFunction run);
