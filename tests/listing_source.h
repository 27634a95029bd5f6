// The one place tests turn a 0.1 program text into its VM listing (code and bits table): the
// console run's by running the tool itself, compiler mode's by the one compile every run makes,
// so the tests that run a listing run what users get.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/compilation.h"

// How PARALLEL blocks compile: as series (the console run's fixed listing) or as the OR of
// their branches (compiler mode).
enum class ParallelBlocks { AsSeries, AsOr };

// The tool refused to compile a program (an error in it); what it said is the message.
class NotCompiled : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The listing of `program`. Throws NotCompiled when the program does not compile.
std::string ListingOf(const std::string& program, ParallelBlocks blocks = ParallelBlocks::AsSeries);

// The listing compiler mode prints for `program`. Throws NotCompiled when it has an error.
std::string CompilerModeListing(const std::string& program, CompileOptions options = {});
