/*
 * Reads korvane-sim's command line into SimOptions. ParseSimOptions walks the arguments, keeps
 * operands as files and hands each option to ParseOne. ParseOne uses Named to match a flag with or
 * without "=", and TakeValue to take a value given as "--opt=V" or "--opt V". After the walk, the
 * files and the options that exclude one another are checked, including ServeConflict for --serve,
 * and then program and stimulus are filled. Any failure returns nothing, with the reason in
 * usageError.
 */
#include "sim/sim_options.h"

#include <charconv>
#include <string_view>

#include "driver/options.h"
#include "text/number.h"
#include "text/quoted.h"

const char* const kSimHelpText =
    "usage: korvane-sim [OPTIONS] PROGRAM [STIMULUS]\n"
    "Runs a ladder program on the virtual PLC machine, scan by scan.\n"
    "  PROGRAM is a 0.1 or 2.0 program (compiled as compiler mode compiles it)\n"
    "          or a listing (.lst) or a byte-code image (--image)\n"
    "          (\"-\" reads standard input, for the program or the stimulus)\n"
    "  STIMULUS holds lines \"TIME NAME=VALUE ...\" and \"TIME expect NAME=VALUE ...\"\n"
    "\n"
    "  --scans N | --for DURATION    how long to run (default: to the stimulus's last line + 1 s)\n"
    "  --cycle US                    scan time when the program gives no CYCLE=\n"
    "  --watch NAME,...              what to show (default: the I/O list, every coil, then the\n"
    "                                counts of counters and retentive timers, and the\n"
    "                                results of the arithmetic)\n"
    "  --vcd FILE                    also write a waveform (IEEE 1364 VCD) of every watched name\n"
    "  --html FILE                   also write the program's web page with the run on it\n"
    "  --trace all|changes           print every scan or only scans where a watched value\n"
    "                                changed (default)\n"
    "  --serve[=PORT]                run in real time and serve the live page and its API at\n"
    "                                http://127.0.0.1:PORT/ (a free port without =PORT) until\n"
    "                                SIGINT or SIGTERM\n"
    "  --listen ADDR                 with --serve, listen on ADDR instead of the loopback\n"
    "  --watchdog N                  stop a scan that runs more than N instructions\n"
    "                                (default: the listing's instructions + 25% + 1000)\n"
    "  -w, -Werror, -Wall, -Wno-NAME, -WNAME\n"
    "                                the program's warnings, as korvane-compile takes them\n"
    "  --help                        print this help\n";

namespace {

// A value after "=" wins and may be empty: "--vcd=" gives "". Otherwise the next argument is taken
// and i moves past it, so the caller's loop skips it. A flag that comes last with no "=" fails.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string& value,
               std::string& error) {
  const std::string& flag = args[i];
  if (const size_t equals = flag.find('='); equals != std::string::npos) {
    value = flag.substr(equals + 1);
    return true;
  }
  if (i + 1 >= args.size()) {
    error = "option " + flag + " needs an argument";
    return false;
  }
  value = args[++i];
  return true;
}

// Matches the flag exactly or followed by "=". So "--watchdog" is never taken for "--watch", and
// "--scansX" matches nothing.
bool Named(const std::string& arg, std::string_view flag) {
  return arg == flag ||
         (arg.starts_with(flag) && arg.size() > flag.size() && arg[flag.size()] == '=');
}

bool ParseOne(const std::vector<std::string>& args, size_t& i, SimOptions& options,
              std::string& error) {
  const std::string& arg = args[i];
  std::string value;
  if (arg == "--help") {
    options.help = true;
  } else if (arg == "--version") {
    options.version = true;
  } else if (Named(arg, "--scans")) {
    if (!TakeValue(args, i, value, error)) return false;
    // --scans accepts 0 or more. The value must pass both ParseNumber and IsNumber, and it is read
    // as an int32_t before it widens to uint64_t.
    const std::optional<int32_t> scans = ParseNumber(value);
    if (!scans || *scans < 0 || !IsNumber(value)) {
      error = "--scans needs a number of scans, found " + Quoted(value);
      return false;
    }
    options.scans = static_cast<uint64_t>(*scans);
  } else if (Named(arg, "--for")) {
    if (!TakeValue(args, i, value, error)) return false;
    options.duration = value;
  } else if (Named(arg, "--cycle")) {
    if (!TakeValue(args, i, value, error)) return false;
    const std::optional<int32_t> cycle = ParseNumber(value);
    if (!cycle || *cycle <= 0) {
      error = "--cycle needs a positive number of microseconds, found " + Quoted(value);
      return false;
    }
    options.cycle = *cycle;
  } else if (Named(arg, "--watchdog")) {
    if (!TakeValue(args, i, value, error)) return false;
    // Read as a whole uint64_t: digits only, no sign, no overflow (from_chars then reports an
    // error), no trailing text, and not 0. "1000" gives 1000, while "+5", "1e3" and "0" fail.
    uint64_t instructions = 0;
    const auto [end, failed] = std::from_chars(value.data(), value.data() + value.size(), instructions);
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos ||
        failed != std::errc() || end != value.data() + value.size() || instructions == 0) {
      error = "--watchdog needs a positive number of instructions, found " + Quoted(value);
      return false;
    }
    options.watchdog = instructions;
  } else if (Named(arg, "--watch")) {
    if (!TakeValue(args, i, value, error)) return false;
    // Splits on commas and skips empty pieces, so "a,,b," gives a and b. Names add to those from
    // earlier --watch flags, and the check below fails only when the whole list is still empty, as
    // with "--watch ,".
    for (size_t at = 0; at <= value.size();) {
      const size_t comma = std::min(value.find(',', at), value.size());
      if (comma > at) options.watch.push_back(value.substr(at, comma - at));
      at = comma + 1;
    }
    if (options.watch.empty()) {
      error = "--watch needs at least one name";
      return false;
    }
  } else if (Named(arg, "--vcd")) {
    if (!TakeValue(args, i, value, error)) return false;
    if (value.empty()) {
      error = "--vcd needs a file name";
      return false;
    }
    options.vcd = value;
  } else if (Named(arg, "--html")) {
    if (!TakeValue(args, i, value, error)) return false;
    if (value.empty()) {
      error = "--html needs a file name";
      return false;
    }
    options.html = value;
  } else if (Named(arg, "--serve")) {
    // The port only after "=": "--serve prog.ld" serves prog.ld on a free port.
    options.serve = 0;
    // --serve never takes the next argument. A port is read only from the text after the 8
    // characters of "--serve=", so "--serve=8080" gives 8080. The bare flag leaves 0, which means
    // a free port.
    if (arg.size() > 7) {
      value = arg.substr(8);
      const std::optional<int32_t> port = ParseNumber(value);
      if (!port || *port < 1 || *port > 65535 || !IsNumber(value)) {
        error = "--serve=PORT needs a port from 1 to 65535, found " + Quoted(value);
        return false;
      }
      options.serve = *port;
    }
  } else if (Named(arg, "--listen")) {
    if (!TakeValue(args, i, value, error)) return false;
    if (value.empty()) {
      error = "--listen needs an address";
      return false;
    }
    options.listen = value;
  } else if (arg == "-w" || arg.starts_with("-W")) {
    // Checked by the compiler's own reading of them, so both tools know the same names.
    std::string compilerError;
    // The flag is passed with "-" as a file operand to the compiler's own parser. Only its verdict
    // is used, and the flag is kept exactly as given for the program's compile.
    if (!ParseOptions({arg, "-"}, compilerError)) {
      error = compilerError;
      return false;
    }
    options.warningOptions.push_back(arg);
  } else if (Named(arg, "--trace")) {
    if (!TakeValue(args, i, value, error)) return false;
    if (value != "all" && value != "changes") {
      error = "--trace takes all or changes, found " + Quoted(value);
      return false;
    }
    // Only "all" sets everyScan; "changes" leaves the default.
    options.everyScan = value == "all";
  } else {
    error = "unknown option " + arg;
    return false;
  }
  return true;
}

// What --serve cannot go with: it runs until stopped and shows the run on its page.
std::string ServeConflict(const SimOptions& options) {
  // Without --serve, the only conflict is --listen on its own. With --serve, the first given
  // option in the list is reported. --trace counts only as --trace all, since --trace changes
  // leaves everyScan false.
  if (!options.serve) return options.listen.empty() ? "" : "--listen goes with --serve";
  const std::pair<bool, const char*> others[] = {
      {options.scans.has_value(), "--scans"}, {options.duration.has_value(), "--for"},
      {options.vcd.has_value(), "--vcd"},     {options.html.has_value(), "--html"},
      {options.everyScan, "--trace"},
  };
  for (const auto& [given, name] : others) {
    if (given) return std::string(name) + " cannot be used with --serve, which runs until it is stopped";
  }
  return "";
}

}  // namespace

std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args,
                                          std::string& usageError) {
  SimOptions options;
  std::vector<std::string> files;
  bool onlyFiles = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" (standard input) and anything not starting with "-" is a file. After "--" every
    // argument is a file, so "-- -x" names a file "-x". ParseOne may move i past a value it
    // consumes.
    if (onlyFiles || arg == "-" || !arg.starts_with("-")) {
      files.push_back(arg);
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (!ParseOne(args, i, options, usageError)) {
      return std::nullopt;
    }
  }
  // --help and --version return before any file or combination check, so "--help" alone is
  // accepted.
  if (options.help || options.version) return options;
  // Only the first of these problems is reported. Two files that are both "-" fail, because
  // standard input can feed only one of them.
  if (files.empty()) {
    usageError = "no program given";
  } else if (files.size() > 2) {
    usageError = "one program and at most one stimulus file, found " +
                 std::to_string(files.size()) + " files";
  } else if (files.size() == 2 && files[0] == "-" && files[1] == "-") {
    usageError = "standard input (\"-\") can give the program or the stimulus, not both";
  } else if (options.scans && options.duration) {
    usageError = "--scans and --for cannot be used together";
  }
  if (!usageError.empty()) return std::nullopt;
  if (const std::string conflict = ServeConflict(options); !conflict.empty()) {
    usageError = conflict;
    return std::nullopt;
  }
  // files holds one or two entries here: the first is the program, the second the stimulus.
  options.program = files[0];
  if (files.size() == 2) options.stimulus = files[1];
  // A listing has no diagram to draw, so --html and --serve reject a program whose name ends in
  // .lst. The test is on the name alone.
  if ((options.html || options.serve) && options.program.ends_with(".lst")) {
    usageError = std::string(options.html ? "--html" : "--serve") +
                 " draws a program, and a listing (.lst) holds none";
    return std::nullopt;
  }
  return options;
}
