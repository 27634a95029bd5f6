// The checks a PLC programmer expects before a program runs: names nothing sets, coils
// driven twice or on inputs, names used two ways, counter limits and timer delays. Each
// finding names its rule (io/diagnostic_rules.h).
#pragma once
#include <functional>
#include <memory>
#include <string_view>

#include "io/findings.h"

class PLC;
class ProgramNames;

// The findings on `plc`, whose names are `names`, in the order made, each kept as a few bytes
// until it is shown; `plc` and `names` must outlive them. Their source lines are not attached;
// their columns point at the element and `field` at the field meant. Operands that cannot
// work are always errors; the warnings are left out when `readingFailed`, since a program
// that was not read whole would only give false ones, and so are those of a rule for which
// `shown` says no (a warning nobody will see is not looked for).
std::unique_ptr<DeferredFindings> CheckProgram(const PLC& plc, const ProgramNames& names,
                                               bool readingFailed,
                                               const std::function<bool(std::string_view rule)>& shown);

