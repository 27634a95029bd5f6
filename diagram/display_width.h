// How many terminal columns a text takes: one per character, two for East Asian wide and
// emoji characters, none for combining marks. Control characters count one, since the
// diagrams show each of them as one replacement character.
#pragma once
#include <cstdint>
#include <string_view>

#include "text/utf8.h"  // IsControl, NextCodePoint

// Columns of one code point.
int32_t CodePointWidth(char32_t cp);

// Columns of a whole UTF-8 text.
int32_t DisplayWidth(std::string_view text);
