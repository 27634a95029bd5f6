// The one place tests turn a 0.1 program text into its VM listing (code and bits table), by
// running the tool itself, so the tests that run a listing run what users get.
#pragma once
#include <string>
#include <vector>

// How PARALLEL blocks compile: as series (the console run's fixed listing) or as the OR of
// their branches (compiler mode).
enum class ParallelBlocks { AsSeries, AsOr };

// The listing of `program`. Throws std::runtime_error when the program does not compile.
std::string ListingOf(const std::string& program, ParallelBlocks blocks = ParallelBlocks::AsSeries);

// The listing compiler mode prints for `program` with the given extra arguments.
std::string CompilerModeListing(const std::string& program, std::vector<std::string> args = {});
