// Locale-independent case mapping of bit names: the Unicode simple uppercase mapping.
// Names compare equal when their case keys are equal; the key is what the bit index stores.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Simple uppercase mapping of one code point; code points without a mapping map to themselves.
char32_t SimpleUppercase(char32_t cp);

// Appends to `out` the lookup key of a bit name: every code point replaced by its simple
// uppercase mapping, re-encoded as UTF-8. Bytes that are not valid UTF-8 are copied unchanged
// (so the function is total).
void AppendCaseKey(std::string_view name, std::string& out);

// The most bytes the key of a name of `size` bytes takes: a simple uppercase mapping is at most
// half as long again as its code point in UTF-8 (two bytes to three, as U+023F to U+2C7E).
constexpr size_t MostCaseKeyBytes(size_t size) { return size + size / 2 + 1; }
// Writes the key of `name` at `out`, which has room for MostCaseKeyBytes(name.size()) bytes;
// returns the key's end.
char* WriteCaseKey(std::string_view name, char* out);
