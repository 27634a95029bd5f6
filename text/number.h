// The number rules of the ladder file: signed 32-bit decimals, and the unsigned variant of
// the target's CYCLE=, CRYSTAL= and BAUD= values, which is stored as its 32-bit pattern.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// Optional white space (tab..CR, blank) around, one optional sign, ASCII digits, inside the
// 32-bit signed range. Anything else, the empty text included, gives no value.
std::optional<int32_t> ParseNumber(std::string_view text);

// True exactly when `text` satisfies the number rule.
bool IsNumber(std::string_view text);

// Whether `text` begins as a number does (after white space, a sign, then a digit): the
// machine reads such an operand as a number, so it can name no variable ("1e3", "-0x10",
// "99999999999").
bool BeginsAsNumber(std::string_view text);

// Blanks or tabs around, an optional '+', 0 to 4294967295; the value's 32 bits as signed.
std::optional<int32_t> ParseUnsignedPattern(std::string_view text);
