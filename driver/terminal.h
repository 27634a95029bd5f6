// What the process learns of where its text is shown: whether the locale's characters are
// UTF-8, and the width of the terminal standard output is.
#pragma once
#include <cstdint>

// The locale is the first of LC_ALL, LC_CTYPE and LANG that is set and not empty, as the C
// library chooses it; it is UTF-8 when its codeset part (after the '.') names UTF-8 ("UTF-8"
// or "utf8", in any case). No locale at all, "C" and "POSIX" are not UTF-8. Null means unset.
bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

// LocaleIsUtf8 of this process's environment.
bool EnvironmentIsUtf8();

// Columns of the terminal on standard output; 0 when it is not a terminal.
int32_t StandardOutputColumns();
