// Prints findings as compilers do: "file:line:col: error: reason", then the source line and
// a caret under the column.
#pragma once
#include <string_view>

#include "io/diagnostic.h"

class LineWriter;

void PrintDiagnostic(LineWriter& errors, std::string_view fileName, const Diagnostic& found);
