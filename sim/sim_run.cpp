#include "sim/sim_run.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <new>

#include "checks/name_uses.h"
#include "driver/compilation.h"
#include "driver/diagnostic_output.h"
#include "driver/diagnostic_printer.h"
#include "driver/freed_memory.h"
#include "driver/options.h"
#include "driver/output_plan.h"
#include "elements/plc.h"
#include "driver/run.h"
#include "driver/source_lines.h"
#include "image/image_listing.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "machine/listing_builder.h"
#include "machine/run_recording.h"
#include "machine/simulation.h"
#include "machine/trace_table.h"
#include "machine/vcd_writer.h"
#include "sim/expectation_report.h"
#include "sim/live_run.h"
#include "sim/sim_options.h"
#include "sim/sim_page.h"
#include "text/quoted.h"

namespace {

constexpr int32_t kDefaultCycle = 10000;  // what compiler mode divides by without CYCLE=
constexpr uint64_t kSecond = 1000000;

// "-" is standard input, named in messages as the compiler names it.
std::string Shown(const std::string& path) { return path == "-" ? "<stdin>" : path; }

// A run's failure that has been reported; the exit code it gives.
struct Stop {
  int exitCode;
};

// What the page of a compiled program is made from.
struct PageParts {
  std::unique_ptr<Compilation> program;
  TextBlocks listingText;
  ListingNotes notes;
  std::vector<std::optional<uint32_t>> stateSlots;  // per element end, in the machine's listing
};

// Ends the run after the first scan whose rows could not be written: a closed pipe or a full
// disk is not a reason to go on scanning for nobody.
class StopOnFailedOutput : public ScanObserver {
 public:
  explicit StopOnFailedOutput(const LineWriter& out) : out_(out) {}
  struct Failed {};
  void AfterScan(uint64_t, std::span<const int32_t>) override {
    if (!out_.ok()) throw Failed{};
  }

 private:
  const LineWriter& out_;
};

class SimulatorRun {
 public:
  SimulatorRun(const SimOptions& options, RunEnvironment& env, ServeFunction serve)
      : options_(options), env_(env), serve_(serve), out_(env.out, LineWriter::LineEnd::kLf),
        errors_(env.err, LineWriter::LineEnd::kLf), program_(Shown(options.program)),
        stimulusName_(Shown(options.stimulus.value_or(""))) {}
  ~SimulatorRun() { errors_.Flush(); }

  int Run();

 private:
  void PlanOutputs();
  std::string ReadFile(const std::string& path);
  // The program's cycle time: what its file or image gives, else --cycle, else the default.
  int32_t CycleOf(int32_t given);
  // The listing of `content` decoded, and its cycle time in `cycle`. A program (not a
  // listing, not an image) is compiled once, and `content` released once it is read; when
  // it is to be drawn, `forPage` receives what its page needs.
  Listing ListingOf(std::string& content, int32_t& cycle, PageParts* forPage);
  // The listing of a program, compiled once.
  Listing CompiledListing(std::string& content, int32_t& cycle, PageParts* forPage);
  // Reports the compiled program's findings as compiler mode reports them, one at a time,
  // their lines read from `content`; stops the run when one is an error.
  void Report(const Compilation& program, const std::string& content);
  // The listing `machine` was given, or the run stopped.
  Listing Built(ListingRecorder& machine);
  std::vector<Watched> WatchesOf(const Listing& listing);
  uint64_t ScanCount(const ScanClock& clock, const Stimulus& stimulus);
  // The page of the program, ready to record the run, when --html or --serve asks for one.
  std::unique_ptr<SimPage> PageOf(PageParts parts, const Listing& listing);
  void WritePage(SimPage& page, RunView view);
  int Serve(SimPage& page, const Listing& listing, const ScanClock& clock, const Stimulus& stimulus);
  [[noreturn]] void Fail(const std::string& text, int exitCode = 1);
  [[noreturn]] void Fail(std::string_view file, const Diagnostic& found);

  const SimOptions& options_;
  RunEnvironment& env_;
  const ServeFunction serve_;
  LineWriter out_;
  LineWriter errors_;
  const std::string program_;       // as messages name it
  const std::string stimulusName_;  // as messages name it; empty without a stimulus
  // The counts of the program's counters and retentive timers and the destinations of its
  // arithmetic (its accumulators), in the order first met: watched by default after the bits.
  // Empty for a listing or an image, which name no elements.
  std::vector<std::string> countNames_;
};

bool IsArithmetic(Kind kind) {
  return kind == Kind::kAdd || kind == Kind::kSub || kind == Kind::kMul || kind == Kind::kDiv ||
         kind == Kind::kMod;
}

// The names of `plc`'s counters, retentive timers and arithmetic destinations.
std::vector<std::string> CountNames(const ProgramNames& uses) {
  std::vector<std::string> names;
  for (const NameRecord& record : uses.Names()) {
    const bool counts = std::any_of(record.uses.begin(), record.uses.end(), [](const NameUse& use) {
      return use.kind == NameUseKind::kCounter ||
             (use.kind == NameUseKind::kTimer && use.element->kind() == Kind::kRto) ||
             (use.kind == NameUseKind::kMoveDest && IsArithmetic(use.element->kind()));
    });
    if (counts) names.emplace_back(record.spelling);
  }
  return names;
}

void SimulatorRun::Fail(const std::string& text, int exitCode) {
  errors_.Put("korvane-sim: ").Put(text).EndLine();
  throw Stop{exitCode};
}

void SimulatorRun::Fail(std::string_view file, const Diagnostic& found) {
  PrintDiagnostic(errors_, file, found);
  throw Stop{1};
}

std::string SimulatorRun::ReadFile(const std::string& path) {
  std::string content;
  std::string reason;
  if (path == "-") {
    if (!env_.in.ReadAll(content, reason)) Fail("error: " + Shown(path) + ": " + reason);
    return content;
  }
  const ReadResult result = env_.files.ReadWhole(path, content, reason);
  if (result == ReadResult::kTooLarge) Fail("error: " + path + ": " + reason);
  if (result != ReadResult::kRead) Fail("error: cannot read " + path + ": " + reason);
  return content;
}

int32_t SimulatorRun::CycleOf(int32_t cycle) {
  const std::string& path = program_;
  if (cycle != 0 && options_.cycle && *options_.cycle != cycle) {
    errors_.Put("korvane-sim: warning: ").Put(path).Put(" gives CYCLE=").PutInt(cycle)
        .Put("; --cycle ").PutInt(*options_.cycle).Put(" is not used").EndLine();
  }
  if (cycle == 0) {
    cycle = kDefaultCycle;
    if (options_.cycle && *options_.cycle != kDefaultCycle) {
      cycle = *options_.cycle;
      errors_.Put("korvane-sim: warning: ").Put(path)
          .Put(" gives no CYCLE=; its timers count scans of 10000 us, the scans run every ")
          .PutInt(cycle).Put(" us").EndLine();
    }
  }
  return cycle;
}

void SimulatorRun::Report(const Compilation& program, const std::string& content) {
  std::string usageError;
  std::vector<std::string> args = options_.warningOptions;
  args.insert(args.end(), {"--", program_});
  const std::optional<Options> warnings = ParseOptions(args, usageError);
  if (!warnings) Fail("error: " + usageError, 2);
  const std::unique_ptr<DiagnosticOutput> report = MakeDiagnosticOutput(*warnings, errors_, false);
  bool failed = !program.Read();
  const Findings& found = program.Found();
  if (!found.Empty()) {
    // Made whole one by one, as they are printed: never all at once.
    const SourceLines lines(content, found);
    for (size_t i = 0; i < found.Count(); ++i) {
      Diagnostic finding = found.Get(i);
      if (!ApplyWarningOptions(*warnings, finding)) continue;
      lines.Attach(finding);
      failed = failed || finding.severity == Diagnostic::Severity::kError;
      report->Finding(program_, finding);
    }
  }
  report->Finish();
  // Said now: a run, or a server, may go on for long.
  errors_.Flush();
  if (failed) throw Stop{1};
}

Listing SimulatorRun::Built(ListingRecorder& machine) {
  try {
    return machine.Finish();
  } catch (const ListingError& error) {
    Fail("listing of " + program_, error.where);
  }
}

Listing SimulatorRun::ListingOf(std::string& content, int32_t& cycle, PageParts* forPage) {
  const std::string& path = program_;
  const auto decode = [&](std::string_view text) {
    try {
      return Listing::Decode(text);
    } catch (const ListingError& error) {
      Fail(path.ends_with(".lst") ? path : "listing of " + path, error.where);
    }
  };
  if (path.ends_with(".lst")) {
    cycle = options_.cycle.value_or(kDefaultCycle);
    return decode(content);
  }
  // An image runs as the listing it encodes, at the cycle it was compiled for.
  if (LooksLikeImage(content)) {
    std::string listing;
    try {
      ImageProgram image = ReadImage(content);
      listing = std::move(image.listing);
      cycle = CycleOf(static_cast<int32_t>(std::min<uint32_t>(image.cycleMicros, INT32_MAX)));
    } catch (const ImageError& error) {
      Fail("error: " + path + ": not a usable image: " + error.what());
    }
    return decode(listing);
  }
  try {
    return CompiledListing(content, cycle, forPage);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& unexpected) {
    Fail(path + ": internal error: " + unexpected.what());
  }
}

Listing SimulatorRun::CompiledListing(std::string& content, int32_t& cycle, PageParts* forPage) {
  // Compiled once, as compiler mode compiles it. Its own CYCLE= times its timers in the
  // listing, and the scans follow it; that warning comes before the program's findings.
  const std::string& path = program_;
  std::unique_ptr<Compilation> program = Compilation::Compile(content, path);
  cycle = CycleOf(program->GivenCycleTime());
  Report(*program, content);
  const size_t sourceSize = content.size();
  std::string().swap(content);  // the tree holds all the run needs of it
  countNames_ = CountNames(program->Names());
  // The machine's listing is built from the compiler's records as the text is written,
  // never read back from the text. Room for its code is made once, for more than a program
  // of this size compiles to (about one instruction per 6 bytes of a typical program), so
  // it is never copied to grow; the room no instruction takes is never touched.
  ListingRecorder machine;
  machine.Reserve(sourceSize / 4);
  if (forPage == nullptr) {
    program->ReleaseFindings();
    program->EmitRecords(machine);
    return Built(machine);
  }
  forPage->notes = program->EmitListing(forPage->listingText, SimPage::kNotes, &machine);
  if (!forPage->notes.written) throw std::bad_alloc();  // text in memory fails for want of it
  forPage->program = std::move(program);
  Listing listing = Built(machine);
  forPage->stateSlots.reserve(forPage->notes.elementEnds.size());
  for (const ElementCodeEnd& end : forPage->notes.elementEnds) {
    forPage->stateSlots.push_back(machine.SlotOfRow(end.state->rowNumber));
  }
  return listing;
}

std::vector<Watched> SimulatorRun::WatchesOf(const Listing& listing) {
  if (options_.watch.empty()) {
    std::vector<Watched> watches = listing.DefaultWatches();
    for (const std::string& name : countNames_) {
      if (std::optional<Watched> count = listing.FindVariable(name)) {
        watches.push_back(std::move(*count));
      }
    }
    return watches;
  }
  std::vector<Watched> watches;
  for (const std::string& name : options_.watch) {
    std::optional<Watched> watched = listing.Find(name);
    if (!watched) {
      Fail("error: --watch: unknown name " + Quoted(name) +
           ": neither a bit of the bits table nor a variable of the listing", 2);
    }
    watches.push_back(std::move(*watched));
  }
  return watches;
}

uint64_t SimulatorRun::ScanCount(const ScanClock& clock, const Stimulus& stimulus) {
  if (options_.scans) return *options_.scans;
  const auto cycle = static_cast<uint64_t>(clock.CycleMicros());
  if (options_.duration) {
    std::string reason;
    const std::optional<uint64_t> micros = ScanClock::Microseconds(*options_.duration, reason);
    if (!micros) Fail("error: --for takes a time with its unit (us, ms, s, min, h): " + reason, 2);
    return (*micros + cycle - 1) / cycle;  // every scan that starts before the time
  }
  const uint64_t oneSecond = (kSecond + cycle - 1) / cycle;
  const std::optional<uint64_t> last = stimulus.LastScan();
  return last ? *last + 1 + oneSecond : oneSecond;
}

std::unique_ptr<SimPage> SimulatorRun::PageOf(PageParts parts, const Listing& listing) {
  if (parts.program == nullptr) return nullptr;
  try {
    return std::make_unique<SimPage>(std::move(parts.program), program_,
                                     std::move(parts.listingText), std::move(parts.notes), listing,
                                     parts.stateSlots);
  } catch (const std::runtime_error& error) {
    Fail(std::string("internal error: ") + error.what());
  }
}

void SimulatorRun::WritePage(SimPage& page, RunView view) {
  std::string reason;
  const std::unique_ptr<PendingFile> file = env_.files.Create(*options_.html, reason);
  if (file != nullptr) {
    {
      LineWriter out(*file, LineWriter::LineEnd::kLf);
      page.Write(out, std::move(view));
    }
    if (file->Commit()) return;
    reason = file->Reason();
  }
  Fail("error: cannot write " + *options_.html + ": " + reason);
}

int SimulatorRun::Serve(SimPage& page, const Listing& listing, const ScanClock& clock,
                        const Stimulus& stimulus) {
  try {
    if (serve_ == nullptr) Fail("internal error: no live server in this program");
    return serve_({page, listing, clock, stimulus, stimulusName_, WatchesOf(listing),
                   {options_.listen, *options_.serve}},
                  out_, errors_);
  } catch (const std::runtime_error& error) {
    Fail(std::string("internal error: ") + error.what());
  }
}

// The expectations of the stimulus that the run reaches.
size_t ExpectationsChecked(const Stimulus& stimulus, uint64_t scans) {
  size_t count = 0;
  for (const StimulusStep& step : stimulus.steps) {
    if (step.Expect() && step.scan < scans) count += step.values.size();
  }
  return count;
}

// Refuses outputs that are an input or one another, by what the files are, before anything
// is read or written.
void SimulatorRun::PlanOutputs() {
  OutputClaims claims(env_.files);
  claims.AddInput(options_.program);
  if (options_.stimulus) claims.AddInput(*options_.stimulus);
  std::vector<PlannedFile> outputs;
  if (options_.vcd) outputs.push_back({*options_.vcd, "the waveform"});
  if (options_.html) outputs.push_back({*options_.html, "the page"});
  const std::string refusal = claims.Claim(options_.program, outputs);
  if (!refusal.empty()) Fail("error: " + options_.program + ": " + refusal + "; nothing written");
}

int SimulatorRun::Run() {
  PlanOutputs();
  int32_t cycle = 0;
  std::string content = ReadFile(options_.program);
  if (LooksLikeImage(content) && (options_.html || options_.serve)) {
    Fail(std::string("error: ") + (options_.html ? "--html" : "--serve") +
             " draws a program, and an image holds none", 2);
  }
  PageParts pageParts;
  const bool drawn = options_.html || options_.serve;
  const Listing listing = ListingOf(content, cycle, drawn ? &pageParts : nullptr);
  const std::unique_ptr<SimPage> page = PageOf(std::move(pageParts), listing);
  const ScanClock clock(cycle);
  Stimulus stimulus;
  if (options_.stimulus) {
    try {
      stimulus = Stimulus::Parse(ReadFile(*options_.stimulus), listing, clock);
    } catch (const StimulusError& error) {
      for (const Diagnostic& found : error.all) PrintDiagnostic(errors_, stimulusName_, found);
      throw Stop{1};
    }
  }
  if (options_.serve) return Serve(*page, listing, clock, stimulus);
  const uint64_t scans = ScanCount(clock, stimulus);
  Machine machine(listing);
  if (options_.watchdog) machine.SetWatchdog(*options_.watchdog);
  Simulation simulation(machine, stimulus, WatchesOf(listing));
  TraceTable table(out_, clock, simulation.Watches(), options_.everyScan, scans == 0 ? 0 : scans - 1);
  simulation.AddObserver(table);
  // The header at once: a standard output that takes nothing stops a run that may print
  // little else before its end.
  out_.Flush();
  StopOnFailedOutput stopOnFailedOutput(out_);
  simulation.AddObserver(stopOnFailedOutput);
  RunRecording recording(machine);
  if (page != nullptr) {
    page->Record(machine, recording, simulation.Watches());
    simulation.AddObserver(recording);
  }

  std::unique_ptr<PendingFile> vcdFile;
  std::unique_ptr<LineWriter> vcdOut;
  std::unique_ptr<VcdWriter> vcd;
  if (options_.vcd) {
    std::string reason;
    vcdFile = env_.files.Create(*options_.vcd, reason);
    if (vcdFile == nullptr) Fail("error: cannot write " + *options_.vcd + ": " + reason);
    vcdOut = std::make_unique<LineWriter>(*vcdFile, LineWriter::LineEnd::kLf);
    const std::string& program = program_ == "<stdin>" ? "stdin" : program_;
    const size_t slash = program.rfind('/');
    const std::string base = program.substr(slash == std::string::npos ? 0 : slash + 1);
    vcd = std::make_unique<VcdWriter>(*vcdOut, clock, simulation.Watches(),
                                      base.substr(0, base.find('.')));
    simulation.AddObserver(*vcd);
  }

  std::vector<ExpectationFailure> failures;
  try {
    failures = simulation.Run(scans);
  } catch (const MachineFault& fault) {
    out_.Flush();
    Fail(std::string("error: ") + fault.what() + " (--watchdog N lets a scan run N instructions)");
  } catch (const StopOnFailedOutput::Failed&) {
  }
  if (!out_.Flush()) Fail("error: cannot write standard output: " + env_.out.Reason());
  if (vcd != nullptr && (!vcdOut->Flush() || !vcdFile->Commit())) {
    Fail("error: cannot write " + *options_.vcd + ": " + vcdFile->Reason());
  }
  const std::string& stimulusName = stimulusName_;
  const std::vector<const StimulusStep*> unchecked = simulation.Unchecked();
  if (page != nullptr) {
    size_t notReached = 0;
    for (const StimulusStep* step : unchecked) notReached += step->values.size();
    WritePage(*page, {&recording, clock.CycleMicros(), {}, {}, stimulusName,
                      ExpectationsChecked(stimulus, scans), failures, notReached});
  }
  for (const ExpectationFailure& failure : failures) ReportFailure(errors_, stimulusName, clock, failure);
  for (const StimulusStep* step : unchecked) {
    errors_.Put(stimulusName).Put(':').Put(std::to_string(step->line)).Put(": expectation at ");
    errors_.Put(clock.Format(step->scan)).Put(" (scan ").Put(std::to_string(step->scan));
    errors_.Put(") is after the last scan run (").Put(std::to_string(scans == 0 ? 0 : scans - 1));
    errors_.Put(")").EndLine();
  }
  return failures.empty() && unchecked.empty() ? 0 : 1;
}

}  // namespace

int RunSimulatorServedBy(const std::vector<std::string>& args, RunEnvironment& env,
                         ServeFunction serve) {
  std::string usageError;
  const std::optional<SimOptions> options = ParseSimOptions(args, usageError);
  if (!options) {
    LineWriter errors(env.err, LineWriter::LineEnd::kLf);
    errors.Put("korvane-sim: error: ").Put(usageError).EndLine();
    errors.Line("korvane-sim: usage: korvane-sim [OPTIONS] PROGRAM [STIMULUS] (see --help)");
    errors.Flush();
    return 2;
  }
  if (options->help || options->version) {
    LineWriter out(env.out, LineWriter::LineEnd::kLf);
    out.Put(options->help ? kSimHelpText : "korvane-sim 1.0.0\n");
    return out.Flush() ? 0 : 1;
  }
  // As compiler mode: the program's text, findings and names, freed before the machine's
  // listing is built, give their memory back instead of adding to the peak again.
  KeepLargeBlocksApart();
  try {
    return SimulatorRun(*options, env, serve).Run();
  } catch (const Stop& stop) {
    return stop.exitCode;
  } catch (const std::bad_alloc&) {
    // Everything the run held is released by now; said by pieces, without allocating.
    const std::string_view program = options->program == "-" ? "<stdin>" : options->program;
    env.err.Write("korvane-sim: ");
    env.err.Write(program);
    env.err.Write(": out of memory\n");
    return 1;
  }
}
