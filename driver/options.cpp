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
    "  --diagram[=FILE] draw every rung as a ladder diagram in text, to standard output or\n"
    "                   FILE (FILE only with one input)\n"
    "  --width N        cut diagram rungs wider than N columns (default: the terminal's\n"
    "                   width, else 80)\n"
    "  --ascii          draw diagrams with ASCII characters only\n"
    "  --html=FILE      write the program as a web page: target, I/O, rung diagrams and\n"
    "                   listing (one input only)\n"
    "                   (with --diagram or --html, the listing is written only by -o or -d)\n"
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

// The FILE of "--flag=FILE".
bool TakeFileName(const std::string& arg, std::string_view flag, std::optional<std::string>& value,
                  std::string& error) {
  if (arg.size() <= flag.size()) {
    error = "option " + std::string(flag) + " needs a file name";
    return false;
  }
  value = arg.substr(flag.size());
  return true;
}

// "--width N" or "--width=N": a whole number of terminal columns, 1 to 1,000,000.
bool TakeWidth(const std::vector<std::string>& args, size_t& i, Options& options, std::string& error) {
  std::string text;
  if (args[i] != "--width") {
    text = args[i].substr(8);
  } else if (i + 1 < args.size()) {
    text = args[++i];
  } else {
    error = "option --width needs a number";
    return false;
  }
  int64_t value = 0;
  const bool digits = !text.empty() && text.size() <= 7 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  if (digits) value = std::stoll(text);
  if (!digits || value < 1 || value > 1'000'000) {
    error = "option --width needs a number of columns from 1 to 1000000, not \"" + text + "\"";
    return false;
  }
  options.width = value;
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
  } else if (arg == "--diagram") {
    options.diagram = true;
  } else if (arg.starts_with("--diagram=")) {
    options.diagram = true;
    return TakeFileName(arg, "--diagram=", options.diagramFile, error);
  } else if (arg == "--html" || arg.starts_with("--html=")) {
    return TakeFileName(arg, "--html=", options.htmlFile, error);
  } else if (arg == "--ascii") {
    options.ascii = true;
  } else if (arg == "--width" || arg.starts_with("--width=")) {
    return TakeWidth(args, i, options, error);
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
  else if (options.diagramFile && options.inputs.size() > 1) error = "--diagram=FILE takes one input only";
  else if (options.htmlFile && options.inputs.size() > 1) error = "--html=FILE takes one input only";
  else if (options.check && (options.diagram || options.htmlFile)) {
    error = "--check writes nothing: it cannot be used with --diagram or --html";
  } else if (options.diagram && !options.diagramFile && options.output == "-") {
    error = "--diagram and -o - would both write standard output";
  }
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
