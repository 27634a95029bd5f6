/*
 * Runs the prover command. It parses the command line, reads the program and either decodes it as
 * a listing or compiles it, then parses the properties file against that listing. It checks each
 * non-assume property in file order with one Checker that carries every assume line. Each verdict
 * is printed and flushed as its own line, and a violated one may also be written as a replayable
 * stimulus file. A failure that stops the run is reported where it happens and then thrown as a
 * Stop carrying exit code 2, which RunProver catches; ProverRun only holds references to the
 * options and environment, so it must not outlive them.
 */
#include "prove/prove_run.h"

#include <charconv>
#include <chrono>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

#include "driver/compilation.h"
#include "driver/diagnostic_printer.h"
#include "driver/run.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "machine/listing.h"
#include "machine/listing_builder.h"
#include "machine/stimulus.h"
#include "prove/checker.h"
#include "prove/counterexample.h"
#include "prove/properties.h"
#include "text/quoted.h"

// The options and exit codes described here are the ones ParseOptions and RunProver implement;
// change them together.
const char* const kProveHelpText =
    "usage: korvane-prove [OPTIONS] PROGRAM PROPERTIES\n"
    "Proves properties of a ladder program for every sequence of inputs, or gives a run\n"
    "that breaks them.\n"
    "  PROGRAM is a 0.1 or 2.0 program (compiled as compiler mode compiles it)\n"
    "          or a listing (.lst)\n"
    "  PROPERTIES holds lines \"never EXPR\", \"always EXPR\", \"assume EXPR\" and\n"
    "          \"always A -> within N scans B\"\n"
    "\n"
    "  --counterexample=DIR  write each violated property's run to DIR/NAME-LINE.stim,\n"
    "                        for korvane-sim PROGRAM DIR/NAME-LINE.stim to replay\n"
    "  --timeout=TIME        time for each property (seconds, or 500ms, 2min; default 5s)\n"
    "  --help                print this help\n"
    "Exit code: 0 when every property is proved, 1 when one is violated or unknown, 2 when\n"
    "the command line or a file stops the check.\n";

namespace {

// A `.lst` program keeps this cycle, because ListingOf returns before any CYCLE= could be read, so
// times in its properties are converted with this value.
constexpr int32_t kDefaultCycle = 10000;  // what compiler mode divides by without CYCLE=

struct ProveOptions {
  std::string program;
  std::string properties;
  // Set only by --counterexample; when it is empty, violated properties are printed but no file is
  // written.
  std::optional<std::string> counterexamples;
  std::chrono::milliseconds timeout{5000};
  bool help = false;
  bool version = false;
};

// A run's failure that has been reported; the exit code it gives.
struct Stop {
  // Thrown only after the reason has been written to standard error, so the catcher just returns
  // the code.
  int exitCode;
};

// Accepts both `--flag=value` and `--flag value`, and a repeated flag keeps its last value. On
// failure it sets `error` and returns nullopt; --help or --version skip the check for exactly two
// files.
std::optional<ProveOptions> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  ProveOptions options;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // When the flag is the last argument, this sets `error` and still returns a value, so each
    // caller checks `error` before using it. An argument such as `--timeoutx` fails both tests and
    // later becomes an unknown option.
    const auto value = [&](std::string_view flag) -> std::optional<std::string> {
      if (arg.size() > flag.size() && arg.starts_with(flag) && arg[flag.size()] == '=') {
        return arg.substr(flag.size() + 1);
      }
      if (arg != flag) return std::nullopt;
      if (i + 1 >= args.size()) {
        error = "option " + arg + " needs an argument";
        return std::string();
      }
      return args[++i];
    };
    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (std::optional<std::string> dir = value("--counterexample")) {
      if (!error.empty()) return std::nullopt;
      if (dir->empty()) {
        error = "--counterexample needs a folder";
        return std::nullopt;
      }
      options.counterexamples = *dir;
    } else if (std::optional<std::string> time = value("--timeout")) {
      if (!error.empty()) return std::nullopt;
      std::string reason;
      std::optional<uint64_t> micros;
      uint64_t seconds = 0;
      const auto [end, fault] = std::from_chars(time->data(), time->data() + time->size(), seconds);
      // A bare integer counts seconds. The bound keeps seconds * 1'000'000 well inside uint64_t;
      // anything else goes through the time parser, so "5" gives 5'000'000 µs and 5000 ms.
      if (fault == std::errc() && end == time->data() + time->size() && seconds < 1'000'000'000) {
        micros = seconds * 1'000'000;
      } else {
        micros = ScanClock::Microseconds(*time, reason);
      }
      // Anything under 1000 µs would truncate to 0 ms below, so it is rejected.
      if (!micros || *micros < 1000) {
        error = "--timeout needs a time of at least 1ms (5, 500ms, 2min), found " + Quoted(*time);
        return std::nullopt;
      }
      // Truncates to whole milliseconds, so 1500 µs becomes 1 ms.
      options.timeout = std::chrono::milliseconds(*micros / 1000);
    } else if (arg == "--") {
      files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      error = "unknown option " + Quoted(arg);
      return std::nullopt;
    } else {
      files.push_back(arg);
    }
  }
  if (options.help || options.version) return options;
  if (files.size() != 2) {
    error = files.size() < 2 ? "a program and a properties file are needed"
                             : "too many files: " + Quoted(files[2]);
    return std::nullopt;
  }
  options.program = files[0];
  options.properties = files[1];
  return options;
}

// One run of the prover. Fail writes its message and throws Stop{2}, and the destructor flushes
// both writers, so text written before any Stop still reaches the streams.
class ProverRun {
 public:
  ProverRun(const ProveOptions& options, RunEnvironment& env, EncodingFault fault)
      : options_(options), env_(env), fault_(fault), out_(env.out, LineWriter::LineEnd::kLf),
        errors_(env.err, LineWriter::LineEnd::kLf) {}
  ~ProverRun() {
    out_.Flush();
    errors_.Flush();
  }
  int Run();

 private:
  // Keeps a file that is too large apart from one that cannot be read, so the message says which;
  // both stop with exit code 2.
  std::string ReadFile(const std::string& path) {
    std::string content;
    std::string reason;
    const ReadResult result = env_.files.ReadWhole(path, content, reason);
    if (result == ReadResult::kTooLarge) Fail("error: " + path + ": " + reason);
    if (result != ReadResult::kRead) Fail("error: cannot read " + path + ": " + reason);
    return content;
  }
  // The program's listing decoded, and the cycle its timers count in `cycle`.
  Listing ListingOf(const std::string& content, int32_t& cycle);
  void WriteCounterexample(const Property& property, const Verdict& verdict,
                           const std::vector<Watched>& inputs);
  [[noreturn]] void Fail(const std::string& text) {
    errors_.Put("korvane-prove: ").Put(text).EndLine();
    throw Stop{2};
  }

  const ProveOptions& options_;
  RunEnvironment& env_;
  EncodingFault fault_;
  LineWriter out_;
  LineWriter errors_;
};

// A `.lst` file is decoded with the default cycle. Any other program is compiled, and all its
// findings, warnings included, are printed before errors are checked. ListingError from decoding
// or emitting becomes a positioned diagnostic, bad_alloc passes through untouched, and any other
// exception is reported as an internal error.
Listing ProverRun::ListingOf(const std::string& content, int32_t& cycle) {
  const std::string& path = options_.program;
  cycle = kDefaultCycle;
  try {
    if (path.ends_with(".lst")) return Listing::Decode(content);
    // Compiled once, as compiler mode compiles it, its findings said as compiler mode says
    // them; its own CYCLE= times its timers, so it turns times into scans here too.
    std::unique_ptr<Compilation> program = Compilation::Compile(content, path);
    for (const Diagnostic& finding : program->Diagnostics()) PrintDiagnostic(errors_, path, finding);
    // The compiler's diagnostics were already printed above, so this stops with no further
    // message.
    if (!program->Read() || program->HasError()) throw Stop{2};
    cycle = program->CycleTime();
    // Findings are no longer needed once printed; the listing is then recorded through
    // ListingRecorder while its text goes to a NullSink.
    program->ReleaseFindings();
    ListingRecorder machine;
    NullSink text;
    program->EmitListing(text, {}, &machine);
    return machine.Finish();
  } catch (const ListingError& error) {
    PrintDiagnostic(errors_, path, error.where);
    throw Stop{2};
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& unexpected) {
    Fail("error: " + path + ": internal error: " + unexpected.what());
  }
}

void ProverRun::WriteCounterexample(const Property& property, const Verdict& verdict,
                                    const std::vector<Watched>& inputs) {
  const std::string origin = options_.properties + ":" + std::to_string(property.line);
  const std::filesystem::path folder(*options_.counterexamples);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::string stem = std::filesystem::path(options_.properties).stem().string();
  const std::string path = (folder / (stem + "-" + std::to_string(property.line) + ".stim")).string();
  TextBlocks text;
  text.Write(CounterexampleStimulus(verdict, inputs, origin, property.text));
  std::string reason;
  if (!WriteWholeFile(env_.files, path, text, reason)) {
    errors_.Put("korvane-prove: error: cannot write ").Put(path).Put(": ").Put(reason).EndLine();
    throw Stop{2};
  }
}

// The program must be read first: property names resolve against its listing, and `within` times
// convert with its cycle. Every assume line is collected before any check, so an assumption
// anywhere in the file constrains every property, including those on earlier lines.
int ProverRun::Run() {
  const std::string program = ReadFile(options_.program);
  int32_t cycle = kDefaultCycle;
  std::optional<Listing> listing(ListingOf(program, cycle));
  const ScanClock clock(cycle);
  const std::string propertiesText = ReadFile(options_.properties);
  std::vector<Property> properties;
  try {
    properties = ParseProperties(propertiesText, *listing, clock);
  } catch (const PropertiesError& error) {
    for (const Diagnostic& found : error.all) PrintDiagnostic(errors_, options_.properties, found);
    throw Stop{2};
  }
  std::vector<Expr> assumptions;
  for (const Property& property : properties) {
    if (property.kind == Property::Kind::kAssume) assumptions.push_back(property.condition);
  }
  std::optional<Checker> checker;
  try {
    // Built once for all properties; an EncodingError from code that loops stops the run with exit
    // code 2.
    checker.emplace(*listing, std::move(assumptions), CheckOptions{options_.timeout, fault_});
  } catch (const EncodingError& error) {
    Fail(std::string("error: ") + options_.program + ": " + error.what());
  }
  int exitCode = 0;
  // Checking goes on after a violated or unknown property so every line gets a verdict, but the
  // exit code stays 1. A failed counterexample write stops the remaining checks with 2.
  for (const Property& property : properties) {
    if (property.kind == Property::Kind::kAssume) continue;
    const Verdict verdict = checker->Check(property);
    out_.Put(options_.properties).Put(':').Put(std::to_string(property.line)).Put(": ");
    switch (verdict.kind) {
      case Verdict::Kind::kProved: out_.Put("proved"); break;
      case Verdict::Kind::kViolated:
        out_.Put("violated at scan ").Put(std::to_string(verdict.scan));
        exitCode = 1;
        break;
      case Verdict::Kind::kUnknown:
        out_.Put("unknown: no violation within ").Put(std::to_string(verdict.scan)).Put(" scans");
        exitCode = 1;
        break;
    }
    out_.EndLine();
    // Flushing after each verdict shows progress while later properties are still being checked.
    out_.Flush();
    if (verdict.kind == Verdict::Kind::kViolated && options_.counterexamples) {
      WriteCounterexample(property, verdict, checker->Inputs());
    }
  }
  // An output failure overrides the verdicts' exit code with 2.
  if (!out_.Flush()) {
    errors_.Put("korvane-prove: error: cannot write to standard output").EndLine();
    return 2;
  }
  return exitCode;
}

}  // namespace

int RunProver(const std::vector<std::string>& args, RunEnvironment& env) {
  return RunProver(args, env, EncodingFault::kNone);
}

// Help wins over version when both are given. Only a Stop is caught here, so other exceptions,
// such as bad_alloc, leave RunProver.
int RunProver(const std::vector<std::string>& args, RunEnvironment& env, EncodingFault fault) {
  std::string usageError;
  const std::optional<ProveOptions> options = ParseOptions(args, usageError);
  if (!options) {
    LineWriter errors(env.err, LineWriter::LineEnd::kLf);
    errors.Put("korvane-prove: error: ").Put(usageError).EndLine();
    errors.Line("korvane-prove: usage: korvane-prove [OPTIONS] PROGRAM PROPERTIES (see --help)");
    errors.Flush();
    return 2;
  }
  if (options->help || options->version) {
    LineWriter out(env.out, LineWriter::LineEnd::kLf);
    out.Put(options->help ? kProveHelpText : "korvane-prove 1.0.0\n");
    return out.Flush() ? 0 : 1;
  }
  try {
    return ProverRun(*options, env, fault).Run();
  } catch (const Stop& stop) {
    return stop.exitCode;
  }
}
