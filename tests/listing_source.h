// The one place tests turn a 0.1 program text into its VM listing (code and bits table), so the
// way a listing is obtained can change without touching the tests that run it.
#pragma once
#include <string>

class PLC;

// How PARALLEL blocks compile: as series, the listing the tool prints today, or as the OR
// of their branches.
enum class ParallelBlocks { AsSeries, AsOr };

// The listing of `program`. Throws std::runtime_error when the program does not load.
std::string ListingOf(const std::string& program, ParallelBlocks blocks = ParallelBlocks::AsSeries);

// The listing of a loaded project, compiled with the compiler's OR option as given. No run
// of the tool offers the option yet, so ListingOf compiles OR branches through this.
std::string CompileLoaded(const PLC& plc, bool parallelAsOr);
