// One-line reports on standard error, in the tool's own name.
#pragma once
#include <string_view>

class LineWriter;

// "korvane-compile: " and the text, as one line, written out at once.
void ReportProblem(LineWriter& errors, std::string_view text);
