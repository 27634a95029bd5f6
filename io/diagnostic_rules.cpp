#include "io/diagnostic_rules.h"

namespace {

using S = Diagnostic::Severity;

constexpr RuleInfo kRules[] = {
    {rule::kSyntax, S::kError, "a line that is malformed, unknown or out of place"},
    {rule::kOperand, S::kError, "an operand that cannot be what its place needs"},
    {rule::kUnknownLine, S::kWarning, "a line before the program that is not known is ignored"},
    {rule::kUnknownChip, S::kWarning, "MICRO= names no chip of the catalogue"},
    {rule::kUnknownPin, S::kWarning, "an I/O entry names a pin the chip does not have"},
    {rule::kDuplicatePin, S::kWarning, "two I/O entries name one pin"},
    {rule::kDuplicateIoName, S::kWarning, "two I/O entries name one name"},
    {rule::kInvalidUtf8, S::kWarning, "bytes that are not UTF-8, read as U+FFFD"},
    {rule::kUnsetContact, S::kWarning, "a contact reads a name that nothing sets"},
    {rule::kDuplicateCoil, S::kWarning, "a coil is driven in more than one rung"},
    {rule::kDuplicateTimer, S::kWarning, "two timers or counters use one name"},
    {rule::kCoilOnInput, S::kWarning, "a coil drives an input of the I/O list"},
    {rule::kBitAndVariable, S::kWarning, "a name is used both as a bit and as a variable"},
    {rule::kCounterLimit, S::kWarning, "a counter limit below 1"},
    {rule::kTimerDelay, S::kWarning, "a delay that is not a whole number of cycles"},
};

}  // namespace

std::span<const RuleInfo> AllRules() { return kRules; }

const RuleInfo* FindRule(std::string_view name) {
  for (const RuleInfo& info : kRules) {
    if (info.name == name) return &info;
  }
  return nullptr;
}
