#include "driver/options.h"

const char* const kVersionText = "korvane-compile 1.0.0";

const char* const kHelpText =
    "usage: korvane-compile [OPTIONS] FILE...\n"
    "Compiles ladder programs (0.1 or 2.0 format; \"-\" reads standard input) into VM listings.\n"
    "Without arguments: the console run on blink.ld in the current directory.\n"
    "\n"
    "  -o FILE          write the listing to FILE (one input only; \"-\" means standard output)\n"
    "  -d DIR           write each input's outputs into DIR, as <stem>.lst and <stem>.ld2\n"
    "  --ld2[=FILE]     also write the program in the 2.0 format; FILE only with one input;\n"
    "                   default name: the input's name with its extension replaced by .ld2\n"
    "  --check          read and diagnose only; write nothing\n"
    "  -Werror          treat warnings as errors\n"
    "  -w               print no warnings\n"
    "  --legacy-parallel  compile PARALLEL blocks as series, as the console run does\n"
    "  --help           print this help\n"
    "  --version        print the version\n"
    "  --list-chips     print the chips a MICRO= line can name, with their pin counts\n";

namespace {

// The value of an option that takes one: "-oFILE" or the next argument.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string_view flag,
               std::optional<std::string>& value, std::string& error) {
  const std::string& arg = args[i];
  if (arg.size() > flag.size()) {
    value = arg.substr(flag.size());
  } else if (i + 1 < args.size()) {
    value = args[++i];
  } else {
    error = "option " + std::string(flag) + " needs an argument";
    return false;
  }
  return true;
}

bool ParseOne(const std::vector<std::string>& args, size_t& i, Options& options,
              std::string& error) {
  const std::string& arg = args[i];
  if (arg == "--help") options.help = true;
  else if (arg == "--version") options.version = true;
  else if (arg == "--list-chips") options.listChips = true;
  else if (arg == "--check") options.check = true;
  else if (arg == "-Werror") options.warningsAreErrors = true;
  else if (arg == "-w") options.noWarnings = true;
  else if (arg == "--legacy-parallel") options.legacyParallel = true;
  else if (arg == "--ld2") options.ld2 = true;
  else if (arg.starts_with("--ld2=")) {
    options.ld2 = true;
    options.ld2File = arg.substr(6);
    if (options.ld2File->empty()) {
      error = "option --ld2= needs a file name";
      return false;
    }
  } else if (arg.starts_with("-o")) {
    return TakeValue(args, i, "-o", options.output, error);
  } else if (arg.starts_with("-d")) {
    return TakeValue(args, i, "-d", options.directory, error);
  } else {
    error = "unknown option " + arg;
    return false;
  }
  return true;
}

bool CheckCombination(const Options& options, std::string& error) {
  if (options.help || options.version || options.listChips) return true;
  if (options.inputs.empty()) error = "no input files";
  else if (options.output && options.inputs.size() > 1) error = "-o takes one input only";
  else if (options.ld2File && options.inputs.size() > 1) error = "--ld2=FILE takes one input only";
  else if (options.output && options.directory) error = "-o and -d cannot be used together";
  else if (options.ld2File && options.directory) error = "--ld2=FILE and -d cannot be used together";
  return error.empty();
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& usageError) {
  Options options;
  bool onlyFiles = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (onlyFiles || arg == "-" || !arg.starts_with("-")) {
      options.inputs.push_back(arg);
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (!ParseOne(args, i, options, usageError)) {
      return std::nullopt;
    }
  }
  if (!CheckCombination(options, usageError)) return std::nullopt;
  return options;
}
