// The command line of compiler mode: what to read, what to write, how to treat warnings.
// Parsing it either gives the options or the one-line reason for a usage error.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct Options {
  std::vector<std::string> inputs;  // "-" is standard input
  std::optional<std::string> output;     // -o FILE ("-": standard output)
  std::optional<std::string> directory;  // -d DIR
  bool ld2 = false;                      // --ld2 or --ld2=FILE
  std::optional<std::string> ld2File;
  bool check = false;
  bool warningsAreErrors = false;
  bool noWarnings = false;
  bool legacyParallel = false;
  bool help = false;
  bool version = false;
  bool listChips = false;
};

// The options, or nullopt with `usageError` set to the reason.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& usageError);

// The text of --help.
extern const char* const kHelpText;
extern const char* const kVersionText;
