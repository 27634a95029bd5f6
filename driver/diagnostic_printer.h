// Prints findings as compilers do: "file:line:col: error: reason [-Wrule]", then the source
// line and a caret under the column, and each note the same way. Colour, when asked for, is
// only on the severity and the caret.
#pragma once
#include <string_view>

#include "io/diagnostic.h"

class LineWriter;

void PrintDiagnostic(LineWriter& errors, std::string_view fileName, const Diagnostic& found,
                     bool color = false);
