// The named rules of findings: each warning can be silenced by its name (-Wno-NAME), and the
// machine-readable formats use the names as rule ids. One row per rule.
#pragma once
#include <span>
#include <string_view>

#include "io/diagnostic.h"

namespace rule {
// Errors of reading: a line that is malformed, unknown or out of place.
inline constexpr std::string_view kSyntax = "syntax";
// Errors found in a read program: an operand that cannot be what its place needs.
inline constexpr std::string_view kOperand = "operand";
// Warnings of reading.
inline constexpr std::string_view kUnknownLine = "unknown-line";
inline constexpr std::string_view kUnknownChip = "unknown-chip";
inline constexpr std::string_view kUnknownPin = "unknown-pin";
inline constexpr std::string_view kDuplicatePin = "duplicate-pin";
inline constexpr std::string_view kDuplicateIoName = "duplicate-io-name";
inline constexpr std::string_view kInvalidUtf8 = "invalid-utf8";
// Warnings of the static checks on a program that was read without errors.
inline constexpr std::string_view kUnsetContact = "unset-contact";
inline constexpr std::string_view kDuplicateCoil = "duplicate-coil";
inline constexpr std::string_view kDuplicateTimer = "duplicate-timer";
inline constexpr std::string_view kCoilOnInput = "coil-on-input";
inline constexpr std::string_view kBitAndVariable = "bit-and-variable";
inline constexpr std::string_view kDivideByZero = "divide-by-zero";
inline constexpr std::string_view kConstantCompare = "constant-compare";
inline constexpr std::string_view kCounterLimit = "counter-limit";
inline constexpr std::string_view kTimerDelay = "timer-delay";
}  // namespace rule

struct RuleInfo {
  std::string_view name;
  Diagnostic::Severity severity;  // of the findings the rule makes
  std::string_view summary;       // one line, for --help and the rule lists of SARIF
  std::string_view meaning;       // what a finding of the rule means for the program
  std::string_view remedy;        // how to fix it, and for a warning how to silence it
};

// Every rule, errors first, then warnings in the order --help lists them.
std::span<const RuleInfo> AllRules();
// The rule called `name`, or null.
const RuleInfo* FindRule(std::string_view name);
