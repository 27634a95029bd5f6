/*
 * Holds the table of named rules and the two ways to reach it. Each row ties a name from the rule
 * namespace to the severity of its findings and to three texts: a one-line summary, what a finding
 * means for the program, and the remedy. AllRules hands out the whole table in row order, and
 * FindRule picks one row by its name, so this table is the one place a rule's text lives.
 */
#include "io/diagnostic_rules.h"

namespace {

using S = Diagnostic::Severity;

// There are seventeen rows, the two errors first and then the fifteen warnings, and AllRules
// returns them in exactly this order. A name that has a constant in the rule namespace but no row
// here is never found by FindRule. Each warning's remedy spells its -Wno- option by hand, and that
// spelling must match the row's name: rule::kDivideByZero is "divide-by-zero", and its remedy says
// -Wno-divide-by-zero. The two error rows say instead that they cannot be silenced.
constexpr RuleInfo kRules[] = {
    {rule::kSyntax, S::kError, "a line that is malformed, unknown or out of place",
     "The compiler cannot read the line as written: it is malformed, unknown or out of place, "
     "a flag is none of 0, 1 or its words, or the file ends inside a rung or block. Nothing is "
     "written for a file with an error.",
     "Correct the line as the message says; the caret points at the field meant. Errors "
     "cannot be silenced."},
    {rule::kOperand, S::kError, "an operand that cannot be what its place needs",
     "An element names an operand its place cannot take, such as a number as the destination "
     "of MOVE, or an operand that is empty or begins as a number without being one (1e3). "
     "Nothing is written for a file with an error.",
     "Give the element an operand of the kind its place needs, such as a variable where it "
     "writes. Errors cannot be silenced."},
    {rule::kUnknownLine, S::kWarning, "a line before the program that is not known is ignored",
     "A line before PROGRAM that is not a known setting is ignored, so what it meant to set "
     "keeps its default.",
     "Correct its spelling (the message offers the closest keyword) or remove it. Silence "
     "with -Wno-unknown-line."},
    {rule::kUnknownChip, S::kWarning, "MICRO= names no chip of the catalogue",
     "MICRO= names a chip the catalogue does not hold, so the I/O list's pins cannot be "
     "checked against it.",
     "Name a chip that korvane-compile --list-chips prints. Silence with -Wno-unknown-chip."},
    {rule::kUnknownPin, S::kWarning, "an I/O entry names a pin the chip does not have",
     "An I/O entry names a pin the chip does not have, so the name reads or drives no wire.",
     "Give a pin of the chip (--list-chips prints each chip's pin count). Silence with "
     "-Wno-unknown-pin."},
    {rule::kDuplicatePin, S::kWarning, "two I/O entries name one pin",
     "Two I/O entries name one pin, so two names read or drive the same wire.",
     "Give each entry a pin of its own. Silence with -Wno-duplicate-pin."},
    {rule::kDuplicateIoName, S::kWarning, "two I/O entries name one name",
     "Two I/O entries name one name, so one of the pins given for it is not used.",
     "Remove or rename one of the entries. Silence with -Wno-duplicate-io-name."},
    {rule::kInvalidUtf8, S::kWarning, "bytes that are not UTF-8, read as U+FFFD",
     "Bytes that are not UTF-8 are read as U+FFFD, so a name that holds them is not the name "
     "its author typed.",
     "Save the file as UTF-8. Silence with -Wno-invalid-utf8."},
    {rule::kUnsetContact, S::kWarning, "a contact reads a name that nothing sets",
     "A contact reads a name that no coil, input or move sets, so it never changes: often a "
     "misspelt name. Without an I/O list, names beginning with X are taken as inputs.",
     "Correct the name (the message offers a close one that is set), set it somewhere, or "
     "declare it as an input. Silence with -Wno-unset-contact."},
    {rule::kDuplicateCoil, S::kWarning, "a coil is driven in more than one rung",
     "A coil is driven in more than one rung: the later rung decides its value, so what the "
     "earlier rung does is lost. Set and reset coils may share a name across rungs.",
     "Drive the coil in one rung, joining the conditions in a PARALLEL block, or use set and "
     "reset coils. Silence with -Wno-duplicate-coil."},
    {rule::kDuplicateTimer, S::kWarning, "two timers or counters use one name",
     "Two timers or counters use one name and so one count: each writes it on every scan, so "
     "the one without power clears or holds what the powered one counts.",
     "Give each timer and counter a name of its own. Silence with -Wno-duplicate-timer."},
    {rule::kCoilOnInput, S::kWarning, "a coil drives an input of the I/O list",
     "A coil drives a name the I/O list declares as an input; the input overwrites it on "
     "every scan.",
     "Drive an output or an internal relay instead, or declare the name as an output. "
     "Silence with -Wno-coil-on-input."},
    {rule::kBitAndVariable, S::kWarning, "a name is used both as a bit and as a variable",
     "A name is used both as a bit and as a variable; the two are different storage, so the "
     "one does not see what the other holds.",
     "Use one name for each. Silence with -Wno-bit-and-variable."},
    {rule::kDivideByZero, S::kWarning, "DIV or MOD by the number 0",
     "A DIV or MOD divides by the number 0, so it never changes its destination: the machine "
     "leaves the destination as it was whenever the divisor is 0.",
     "Divide by a variable or by a number other than 0, or remove the element. Silence with "
     "-Wno-divide-by-zero."},
    {rule::kConstantCompare, S::kWarning, "a compare of two numbers",
     "A compare has a number on both sides, so its outcome never changes: it always passes the "
     "power or never does. Often a variable's name was meant.",
     "Compare a variable, or replace the compare with SHORT or OPEN. Silence with "
     "-Wno-constant-compare."},
    {rule::kCounterLimit, S::kWarning, "a counter limit below 1",
     "A counter's limit is below 1, so the counter stays at 0.",
     "Give a limit of 1 or more. Silence with -Wno-counter-limit."},
    {rule::kTimerDelay, S::kWarning, "a delay that is not a whole number of cycles",
     "A timer's delay is not a whole number of cycles: it is cut to whole cycles, so the "
     "timer waits less than written, or not at all.",
     "Give a multiple of the cycle time (CYCLE=). Silence with -Wno-timer-delay."},
};

}  // namespace

// The span views the static array itself, so its rows and their string_views stay valid for the
// whole run, and its size comes from the array.
std::span<const RuleInfo> AllRules() { return kRules; }

// A linear scan with exact, case-sensitive comparison: FindRule("timer-delay") returns the last
// row, while "Timer-Delay" or "-Wno-timer-delay" finds nothing. The returned pointer points into
// the static table and is never freed.
const RuleInfo* FindRule(std::string_view name) {
  for (const RuleInfo& info : kRules) {
    // No two rows share a name, so the first match is the only one.
    if (info.name == name) return &info;
  }
  // An unknown name gives null, which callers must check before use.
  return nullptr;
}
