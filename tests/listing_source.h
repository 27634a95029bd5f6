// The one place tests turn a 0.1 program text into its VM listing (code and bits table), so the
// way a listing is obtained can change without touching the tests that run it.
#pragma once
#include <string>

// The listing the tool prints for `program`. Throws std::runtime_error when the program does
// not load.
std::string ListingOf(const std::string& program);
