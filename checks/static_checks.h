// The checks a PLC programmer expects before a program runs: names nothing sets, coils
// driven twice or on inputs, names used two ways, counter limits and timer delays. Each
// finding names its rule (io/diagnostic_rules.h).
#pragma once
#include <vector>

#include "io/diagnostic.h"

class PLC;
class ProgramNames;

// The findings on `plc`, whose names are `names`, ordered by line. Their source lines are not
// attached; their columns point at the element and `field` at the field meant. Operands that
// cannot work are always errors; the warnings are left out when `readingFailed`, since a
// program that was not read whole would only give false ones.
std::vector<Diagnostic> CheckProgram(const PLC& plc, const ProgramNames& names, bool readingFailed);
