// One run of the tool on the fixed files of the current directory, up to the line that asks
// for Enter. Returns the exit code the run has earned so far.
#pragma once

class LineWriter;

// Runs once per process: the project it loads is kept, never destroyed.
int RunCompiler(LineWriter& console, LineWriter& errors);
