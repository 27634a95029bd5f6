/*
 * Turns the command-line arguments into Options, and writes the help text, from a single table of
 * option rows. Each argument that looks like an option is matched against the table in order, and
 * the first row whose name fits wins. ParseOne takes the value as the row's Takes kind says:
 * joined, the next argument, after "=", or the rest of the word. The row's apply function then
 * stores it or refuses it with a reason. Only once every argument is read does CheckCombination
 * refuse sets of options that conflict. HelpText walks the same table, so an option's usage and
 * its parsing come from one row.
 */
#include "driver/options.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "io/diagnostic_rules.h"
#include "text/spelling.h"

const char* const kVersionText = "korvane-compile 1.0.0";

namespace {

// How an option takes its value.
enum class Takes {
  kNothing,   // --check
  kValue,     // -o FILE or -oFILE
  kOptional,  // --ld2 or --ld2=FILE
  // Unlike kOptional, a bare name is refused by ParseOne: the value must follow "=".
  kEquals,    // --color=WHEN
  kSuffix,    // -Wno-NAME: the rest of the argument
};

// Match tries rows in table order, so a row whose name is a prefix of another's must come after
// it.
struct OptionRow {
  std::string_view name;
  Takes takes;
  // How --help shows the option; empty for a spelling --help leaves out.
  std::string_view usage;
  std::string_view help;  // its lines after the first start with "\n"
  // Stores the option; false with the reason for a value that is not allowed.
  bool (*apply)(Options& options, std::string_view value, std::string& error);
  // For kOptional: what the value's file is usually called, so a file written after a blank
  // ("--ld2 out.ld2") is taken for what it is.
  std::string_view extension = {};
};

// Accepts only names whose rule has warning severity, so an error rule cannot be silenced or
// re-enabled. -WNAME erases from the silenced set and -Wno-NAME adds to it, so repeating either is
// harmless. An unknown name gets "unknown warning option -Wno-NAME", plus the closest warning name
// when ClosestSpelling finds one, plus a pointer to --help.
bool SetWarning(Options& options, std::string_view name, bool on, std::string& error) {
  const RuleInfo* found = FindRule(name);
  if (found == nullptr || found->severity != Diagnostic::Severity::kWarning) {
    std::vector<std::string_view> names;
    for (const RuleInfo& info : AllRules()) {
      if (info.severity == Diagnostic::Severity::kWarning) names.push_back(info.name);
    }
    const std::string prefix = on ? "-W" : "-Wno-";
    error = "unknown warning option " + prefix + std::string(name);
    const std::string_view closest = ClosestSpelling(name, names);
    if (!closest.empty()) error += " (did you mean " + prefix + std::string(closest) + "?)";
    error += "; --help lists the warnings";
    return false;
  }
  if (on) {
    options.silencedWarnings.erase(std::string(name));
  } else {
    options.silencedWarnings.emplace(name);
  }
  return true;
}

// Exact, case-sensitive match against the table's words. On failure the error lists them in table
// order; for kColors with "red" it is "option --color takes auto, always or never, not \"red\"",
// followed by DidYouMean's suggestion.
template <typename Choice, size_t N>
bool SetChoice(std::string_view option, std::string_view value,
               const std::pair<std::string_view, Choice> (&choices)[N], Choice& to,
               std::string& error) {
  std::vector<std::string_view> words;
  for (const auto& [word, choice] : choices) {
    if (word == value) {
      to = choice;
      return true;
    }
    words.push_back(word);
  }
  error = "option " + std::string(option) + " takes ";
  for (size_t i = 0; i < words.size(); ++i) {
    // The separator is "" before the first word, " or " before the last and ", " before any other.
    error.append(i == 0 ? "" : i + 1 == words.size() ? " or " : ", ").append(words[i]);
  }
  error.append(", not \"").append(value).append("\"").append(DidYouMean(value, words));
  return false;
}

// The order here is the order the error message lists the choices in.
constexpr std::pair<std::string_view, DiagnosticsFormat> kFormats[] = {
    {"text", DiagnosticsFormat::kText},
    {"json", DiagnosticsFormat::kJson},
    {"sarif", DiagnosticsFormat::kSarif}};
constexpr std::pair<std::string_view, ColorChoice> kColors[] = {
    {"auto", ColorChoice::kAuto}, {"always", ColorChoice::kAlways}, {"never", ColorChoice::kNever}};

// "--width N" or "--width=N": a whole number of terminal columns, 1 to 1,000,000.
bool SetWidth(Options& options, std::string_view value, std::string& error) {
  // A joined "--width=80" reaches here as "=80", because kValue keeps the rest after the name, so
  // the "=" is dropped first.
  if (value.starts_with('=')) value.remove_prefix(1);
  // At most seven digits, so stoll cannot overflow and no sign or blank gets through; "0000005" is
  // accepted as 5.
  const bool digits = !value.empty() && value.size() <= 7 &&
                      value.find_first_not_of("0123456789") == std::string_view::npos;
  const int64_t width = digits ? std::stoll(std::string(value)) : 0;
  if (width < 1 || width > 1'000'000) {
    error = "option --width needs a number of columns from 1 to 1000000, not \"" + std::string(value) + "\"";
    return false;
  }
  options.width = width;
  return true;
}

using Value = std::string_view;
using Error = std::string&;

constexpr OptionRow kOptions[] = {
    {"-o", Takes::kValue, "-o FILE",
     "write the listing to FILE (one input only; \"-\" means standard output)",
     [](Options& o, Value v, Error) { return o.output = std::string(v), true; }},
    {"-d", Takes::kValue, "-d DIR", "write each input's outputs into DIR, as <stem>.lst and <stem>.ld2",
     [](Options& o, Value v, Error) { return o.directory = std::string(v), true; }},
    {"--ld2", Takes::kOptional, "--ld2[=FILE]",
     "also write the program in the 2.0 format; FILE only with one input;"
     "\ndefault name: the input's name with its extension replaced by .ld2",
     [](Options& o, Value v, Error) {
       // A bare --ld2 leaves ld2File unset, which keeps the default name taken from the input.
       o.ld2 = true;
       if (!v.empty()) o.ld2File = std::string(v);
       return true;
     },
     ".ld2"},
    {"--xref", Takes::kOptional, "--xref[=FILE]",
     "also write the cross-reference of every name: its kind, its address and the"
     "\nlines that read and write it; to FILE (one input only), or to standard output"
     "\nwhen nothing else goes there: with --check, -o FILE, -d DIR or --html",
     [](Options& o, Value v, Error) {
       o.xref = true;
       if (!v.empty()) o.xrefFile = std::string(v);
       return true;
     },
     ".xref"},
    {"--diagram", Takes::kOptional, "--diagram[=FILE]",
     "draw every rung as a ladder diagram in text, to standard output or"
     "\nFILE (FILE only with one input)",
     [](Options& o, Value v, Error) {
       o.diagram = true;
       if (!v.empty()) o.diagramFile = std::string(v);
       return true;
     },
     ".txt"},
    {"--width", Takes::kValue, "--width N",
     "cut diagram rungs wider than N columns (default: the terminal's"
     "\nwidth, else 80)",
     [](Options& o, Value v, Error e) { return SetWidth(o, v, e); }},
    {"--ascii", Takes::kNothing, "--ascii", "draw diagrams with ASCII characters only",
     [](Options& o, Value, Error) { return o.ascii = true; }},
    {"--html", Takes::kEquals, "--html=FILE",
     "write the program as a web page: target, I/O, rung diagrams and"
     "\nlisting (one input only)"
     "\n(with --diagram or --html, the listing is written only by -o or -d)",
     [](Options& o, Value v, Error e) {
       // A joined "--html=" arrives here with an empty value, since ParseOne lets kEquals rows
       // through whenever they are joined.
       if (v.empty()) return e = "option --html= needs a file name", false;
       return o.htmlFile = std::string(v), true;
     }},
    {"--image", Takes::kEquals, "--image=FILE",
     "also write the program as a byte-code image for the runtime interpreter"
     "\n(one input only); korvane-sim runs it",
     [](Options& o, Value v, Error e) {
       if (v.empty()) return e = "option --image= needs a file name", false;
       return o.imageFile = std::string(v), true;
     }},
    {"--hex", Takes::kEquals, "--hex=FILE",
     "also write firmware for the target's AVR chip in Intel HEX, timed by its"
     "\nCRYSTAL= and CYCLE= (one input only)",
     [](Options& o, Value v, Error e) {
       if (v.empty()) return e = "option --hex= needs a file name", false;
       return o.hexFile = std::string(v), true;
     }},
    {"-v", Takes::kNothing, "-v, --verbose", "print the flash and RAM the firmware uses",
     [](Options& o, Value, Error) { return o.verbose = true; }},
    {"--verbose", Takes::kNothing, "", "", [](Options& o, Value, Error) { return o.verbose = true; }},
    {"--emit-c", Takes::kEquals, "--emit-c=FILE",
     "also write the program as C99: a scan function and the platform"
     "\ninterface it needs (one input only)",
     [](Options& o, Value v, Error e) {
       if (v.empty()) return e = "option --emit-c= needs a file name", false;
       return o.emitCFile = std::string(v), true;
     }},
    {"--check", Takes::kNothing, "--check", "read and diagnose only; write nothing",
     [](Options& o, Value, Error) { return o.check = true; }},
    {"-Werror", Takes::kNothing, "-Werror", "treat warnings as errors",
     [](Options& o, Value, Error) { return o.warningsAreErrors = true; }},
    {"-Wall", Takes::kNothing, "-Wall", "turn every warning on (the default)",
     [](Options& o, Value, Error) {
       // Clears every -Wno- given before it, so "-Wno-NAME -Wall" turns NAME on again while "-Wall
       // -Wno-NAME" keeps it silenced.
       o.silencedWarnings.clear();
       return true;
     }},
    {"-Wno-", Takes::kSuffix, "-Wno-NAME", "silence the warning NAME (listed below); -WNAME turns it on again",
     [](Options& o, Value v, Error e) { return SetWarning(o, v, false, e); }},
    {"-W", Takes::kSuffix, "", "",
     [](Options& o, Value v, Error e) { return SetWarning(o, v, true, e); }},
    {"-w", Takes::kNothing, "-w", "print no warnings (also with -Werror, which then fails on none)",
     [](Options& o, Value, Error) { return o.noWarnings = true; }},
    {"--diagnostics-format", Takes::kEquals, "--diagnostics-format=FORMAT",
     "print findings on standard error as text (the default),"
     "\njson (one object per finding) or sarif (SARIF 2.1.0)",
     [](Options& o, Value v, Error e) {
       // kFormats and kColors fix both the accepted words and the order the error names them in.
       return SetChoice("--diagnostics-format", v, kFormats, o.diagnosticsFormat, e);
     }},
    {"--color", Takes::kEquals, "--color=WHEN",
     "colour the severity and the caret of findings: auto (the default: only on"
     "\na terminal, and never when NO_COLOR is set), always or never",
     [](Options& o, Value v, Error e) { return SetChoice("--color", v, kColors, o.color, e); }},
    {"--legacy-parallel", Takes::kNothing, "--legacy-parallel",
     "compile PARALLEL blocks as series, as the console run does",
     [](Options& o, Value, Error) { return o.legacyParallel = true; }},
    {"-h", Takes::kNothing, "-h, --help", "print this help",
     [](Options& o, Value, Error) { return o.help = true; }},
    {"--help", Takes::kNothing, "", "", [](Options& o, Value, Error) { return o.help = true; }},
    {"--version", Takes::kNothing, "--version", "print the version",
     [](Options& o, Value, Error) { return o.version = true; }},
    {"--list-chips", Takes::kNothing, "--list-chips",
     "print the chips a MICRO= line can name, with their pin counts",
     [](Options& o, Value, Error) { return o.listChips = true; }},
};

// The row `arg` is a spelling of, with the value it holds after the name, if any.
const OptionRow* Match(std::string_view arg, std::string_view& value, bool& joined) {
  // First row in table order whose name fits. An exact name returns at once for kNothing, kValue
  // and kOptional. "-Wno-x" reaches the "-Wno-" row before "-W", and "-Werror" and "-Wall" match
  // exactly before the "-W" suffix row is tried.
  for (const OptionRow& row : kOptions) {
    // joined tells ParseOne whether the value sat inside arg; it stays false for an exact name, so
    // a bare "-o" takes the next argument.
    joined = false;
    if (arg == row.name && row.takes != Takes::kSuffix && row.takes != Takes::kEquals) return &row;
    if (!arg.starts_with(row.name)) continue;
    const std::string_view rest = arg.substr(row.name.size());
    switch (row.takes) {
      case Takes::kValue:
        // "-ofile" gives "file" and "--width=80" gives "=80".
        value = rest;
        joined = true;
        return &row;
      case Takes::kOptional:
      case Takes::kEquals:
        // The "=" must follow the name directly, so "--ld2x" is not read as --ld2 with a value;
        // "--ld2=" gives an empty value with joined true.
        if (rest.empty() || rest.front() == '=') {
          value = rest.empty() ? rest : rest.substr(1);
          joined = !rest.empty();
          return &row;
        }
        break;
      case Takes::kSuffix:
        // A bare suffix name matches nothing here, and the search goes on to later rows.
        if (!rest.empty()) {
          value = rest;
          return &row;
        }
        break;
      case Takes::kNothing:
        break;
    }
  }
  return nullptr;
}

// Suffix rows are left out of the suggestions, and the name is compared only up to its first "=",
// so "--colour=always" is matched as "--colour".
std::string UnknownOption(std::string_view arg) {
  std::vector<std::string_view> names;
  for (const OptionRow& row : kOptions) {
    if (row.takes != Takes::kSuffix) names.push_back(row.name);
  }
  const std::string_view name = arg.substr(0, arg.find('='));
  return "unknown option " + std::string(arg) + DidYouMean(name, names);
}

// A lone "-" names standard input, so it counts as an input file and not as an option.
bool IsOption(const std::string& arg) { return arg != "-" && arg.starts_with("-"); }

bool ParseOne(const std::vector<std::string>& args, size_t& i, Options& options,
              std::string& error) {
  const std::string& arg = args[i];
  std::string_view value;
  bool joined = false;
  const OptionRow* row = Match(arg, value, joined);
  if (row == nullptr) {
    error = UnknownOption(arg);
    return false;
  }
  switch (row->takes) {
    case Takes::kValue:
      // The next argument is taken even when it starts with "-", so "-o -" writes standard output.
      // ++i makes the loop in ParseOptions skip it.
      if (!joined || value.empty()) {
        if (i + 1 >= args.size()) {
          error = "option " + std::string(row->name) + " needs an argument";
          return false;
        }
        value = args[++i];
      }
      break;
    case Takes::kOptional:
      // "--ld2=" is refused here; a bare --ld2 passes with its default name.
      if (joined && value.empty()) {
        error = "option " + std::string(row->name) + "= needs a file name";
        return false;
      }
      // "--ld2 out.ld2": the file meant for the option, taken as an input.
      if (!joined && i + 1 < args.size() && !IsOption(args[i + 1]) &&
          std::string_view(args[i + 1]).ends_with(row->extension)) {
        error = "option " + std::string(row->name) + " takes its file after \"=\": " +
                std::string(row->name) + "=" + args[i + 1];
        return false;
      }
      break;
    case Takes::kEquals:
      // A bare kEquals name reaches here unjoined and is refused with its usage, such as
      // "--html=FILE".
      if (!joined) {
        error = "option " + std::string(row->name) + " needs a value: " + std::string(row->usage);
        return false;
      }
      break;
    case Takes::kNothing:
    case Takes::kSuffix:
      break;
  }
  // The row can still refuse, as with an empty kEquals value, an unknown choice or an unknown
  // warning.
  return row->apply(options, value, error);
}

// Where the compile writes the listing when nothing else takes standard output.
bool ListingOnStandardOutput(const Options& options) {
  // -o decides alone: the listing goes to standard output only for "-". Without -o it goes there
  // unless -d, --diagram or --html takes it.
  if (options.output) return *options.output == "-";
  return !options.directory && !options.diagram && !options.htmlFile;
}

bool CheckCombination(const Options& options, std::string& error) {
  // Help, version and the chip list skip every check, even when there are no inputs.
  if (options.help || options.version || options.listChips) return true;
  const bool standardInput =
      std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end();
  // Only the first conflict in this order is reported; the chain stops there.
  if (options.inputs.empty()) error = "no input files";
  else if (options.output && options.inputs.size() > 1) error = "-o takes one input only";
  else if (options.ld2File && options.inputs.size() > 1) error = "--ld2=FILE takes one input only";
  else if (options.xrefFile && options.inputs.size() > 1) error = "--xref=FILE takes one input only";
  else if (options.output && options.directory) error = "-o and -d cannot be used together";
  else if (options.ld2File && options.directory) error = "--ld2=FILE and -d cannot be used together";
  else if (options.ld2 && !options.ld2File && !options.directory && !options.check && standardInput)
    error = "--ld2 needs a file name for standard input (--ld2=FILE)";
  else if (options.diagramFile && options.inputs.size() > 1) error = "--diagram=FILE takes one input only";
  else if (options.htmlFile && options.inputs.size() > 1) error = "--html=FILE takes one input only";
  else if (options.imageFile && options.inputs.size() > 1) error = "--image=FILE takes one input only";
  else if (options.hexFile && options.inputs.size() > 1) error = "--hex=FILE takes one input only";
  else if (options.emitCFile && options.inputs.size() > 1) error = "--emit-c=FILE takes one input only";
  else if (options.check && (options.diagram || options.htmlFile)) {
    error = "--check writes nothing: it cannot be used with --diagram or --html";
  } else if (options.diagram && !options.diagramFile && options.output == "-") {
    error = "--diagram and -o - would both write standard output";
  } else if (options.xref && !options.xrefFile && !options.check) {
    // One output per stream, as a compiler does: the cross-reference shares standard output
    // with nothing.
    if (options.diagram && !options.diagramFile) {
      error = "--xref and --diagram would both write standard output; give one of them =FILE";
    } else if (ListingOnStandardOutput(options)) {
      error = "--xref and the listing would both write standard output; give --xref=FILE, "
              "-o FILE, or --check to print the cross-reference alone";
    }
  }
  return error.empty();
}

// Indents the usage two spaces and pads it to column 19, where the help starts. "-o FILE" has 7
// characters, 7 + 4 <= 19, so 10 blanks follow: 2 + 7 + 10 = 19. A longer usage gets just two
// blanks, and its help starts further right.
void PutPadded(std::string& text, std::string_view usage) {
  constexpr size_t kHelpColumn = 19;
  text.append("  ").append(usage);
  if (usage.size() + 4 <= kHelpColumn) {
    text.append(kHelpColumn - 2 - usage.size(), ' ');
  } else {
    text.append("  ");
  }
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& usageError) {
  Options options;
  bool onlyFiles = false;
  // After "--" every argument is an input, even one that starts with "-".
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (onlyFiles || !IsOption(arg)) {
      options.inputs.push_back(arg);
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (!ParseOne(args, i, options, usageError)) {
      return std::nullopt;
    }
  }
  // Combinations are checked only after all arguments are read, so the order in which options
  // appear does not change the outcome.
  if (!CheckCombination(options, usageError)) return std::nullopt;
  return options;
}

std::string HelpText() {
  std::string text =
      "usage: korvane-compile [OPTIONS] FILE...\n"
      "Compiles ladder programs (0.1 or 2.0 format; \"-\" reads standard input) into VM listings.\n"
      "Without arguments: the console run on blink.ld in the current directory.\n"
      "\n";
  for (const OptionRow& row : kOptions) {
    if (row.usage.empty()) continue;
    PutPadded(text, row.usage);
    // Each "\n" in a row's help starts a new line indented 19 blanks, under the first line's help.
    for (std::string_view help = row.help;;) {
      const size_t end = help.find('\n');
      text.append(help.substr(0, end)).append("\n");
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
      text.append(19, ' ');
    }
  }
  // Lists the same warning-severity rules that SetWarning accepts, so every name shown here can be
  // silenced.
  text.append("\nWarnings, each silenced by -Wno-NAME:\n");
  for (const RuleInfo& info : AllRules()) {
    if (info.severity != Diagnostic::Severity::kWarning) continue;
    PutPadded(text, info.name);
    text.append(info.summary).append("\n");
  }
  return text;
}
