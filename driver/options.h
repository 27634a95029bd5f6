// The command line of compiler mode: what to read, what to write, how to treat warnings.
// Parsing it either gives the options or the one-line reason for a usage error. Every option
// is one row of a table (options.cpp) that the parser, the hints and --help all read.
#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

enum class DiagnosticsFormat { kText, kJson, kSarif };
enum class ColorChoice { kAuto, kAlways, kNever };

struct Options {
  std::vector<std::string> inputs;  // "-" is standard input
  std::optional<std::string> output;     // -o FILE ("-": standard output)
  std::optional<std::string> directory;  // -d DIR
  bool ld2 = false;                      // --ld2 or --ld2=FILE
  std::optional<std::string> ld2File;
  bool xref = false;                     // --xref or --xref=FILE
  std::optional<std::string> xrefFile;   // absent: standard output
  bool check = false;
  bool warningsAreErrors = false;
  bool noWarnings = false;
  std::set<std::string, std::less<>> silencedWarnings;  // -Wno-NAME
  DiagnosticsFormat diagnosticsFormat = DiagnosticsFormat::kText;
  ColorChoice color = ColorChoice::kAuto;
  bool legacyParallel = false;
  bool help = false;
  bool version = false;
  bool listChips = false;
  // Views of the program: a text diagram (standard output unless FILE), a web page.
  bool diagram = false;                  // --diagram or --diagram=FILE
  std::optional<std::string> diagramFile;
  std::optional<std::string> htmlFile;   // --html=FILE
  std::optional<std::string> emitCFile;  // --emit-c=FILE: the program as C
  std::optional<int64_t> width;          // --width N
  bool ascii = false;                    // --ascii
  // Outputs that run the program elsewhere: a byte-code image, AVR firmware.
  std::optional<std::string> imageFile;  // --image=FILE
  std::optional<std::string> hexFile;    // --hex=FILE
  bool verbose = false;                  // -v: what the firmware uses of its chip
};

// The options, or nullopt with `usageError` set to the reason.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& usageError);

// The text of --help, made from the table of options and the rules of warnings.
std::string HelpText();
extern const char* const kVersionText;
