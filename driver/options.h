// The command line of compiler mode: what to read, what to write, how to treat warnings.
// Parsing it either gives the options or the one-line reason for a usage error.
#pragma once
#include <cstdint>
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
  // Views of the program: a text diagram (standard output unless FILE), a web page.
  bool diagram = false;                  // --diagram or --diagram=FILE
  std::optional<std::string> diagramFile;
  std::optional<std::string> htmlFile;   // --html=FILE
  std::optional<int64_t> width;          // --width N
  bool ascii = false;                    // --ascii
};

// The options, or nullopt with `usageError` set to the reason.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& usageError);

// The text of --help.
extern const char* const kHelpText;
extern const char* const kVersionText;
