#include "driver/compiler_run.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "driver/diagnostic_printer.h"
#include "driver/options.h"
#include "driver/output_plan.h"
#include "driver/report.h"
#include "driver/run.h"
#include "elements/plc.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "reader/format.h"
#include "reader/line_reader.h"
#include "reader/mcu_catalogue.h"
#include "reader/parse_error.h"
#include "text/utf8.h"
#include "vm/vm_compiler.h"

namespace {

bool LineBefore(const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; }

// Gives findings made after reading, sorted by line, their source lines: one pass over the
// text for all of them, however many there are.
void AttachSourceLines(const std::string& content, std::vector<Diagnostic>::iterator first,
                       std::vector<Diagnostic>::iterator last) {
  std::stable_sort(first, last, LineBefore);
  NullSink nowhere;
  LineWriter console(nowhere);
  TextSource text(content);
  LineReader sr(text, console, "");
  std::string_view line;
  while (first != last && sr.ReadLine(line)) {
    while (first != last && first->line < sr.LineNumber()) ++first;
    for (; first != last && first->line == sr.LineNumber(); ++first) first->sourceLine = line;
  }
}

// What a file without a program starts with, so its author sees what was read instead.
std::string NoProgramReason(const std::string& content) {
  constexpr size_t kShownBytes = 60;
  const std::string_view first = FirstTextLine(content);
  std::string reason = "no program in this file: ";
  if (first.empty()) return reason + (content.empty() ? "it is empty" : "it holds only blank lines");
  if (IsFormat2_0(content)) return reason + "it starts with Korvane2.0 but has no PROGRAM section";
  size_t shown = std::min(first.size(), kShownBytes);
  while (shown < first.size() && (static_cast<unsigned char>(first[shown]) & 0xC0) == 0x80) --shown;
  std::string start;
  AppendRepairedUtf8(first.substr(0, shown), start);
  if (shown < first.size()) start += "...";
  return reason + "it starts with " + Quoted(start) + ", not with Korvane0.1 or PROGRAM";
}

// Where the listing goes while it is compiled: straight into its file when a file left
// unfinished leaves no trace, else kept whole until the input is known to have no error.
struct ListingOutput {
  std::unique_ptr<PendingFile> file;  // its file, once started; null: none, or see `reason`
  std::string reason;                 // why the file could not be started
  TextBlocks held;                    // the listing when it does not go into the file at once
  NullSink none;                      // when checking only, or when the file failed to start
  bool checking = false;

  OutputSink& Sink() {
    if (checking) return none;
    if (file != nullptr) return file->Direct() ? static_cast<OutputSink&>(held) : *file;
    return reason.empty() ? static_cast<OutputSink&>(held) : none;
  }
};

// Compiles the loaded program into `listing`; false when the listing could not be written
// whole. The compiler's findings join `found`.
bool Compile(const Options& options, PLC& plc, OutputSink& listing,
             std::vector<Diagnostic>& found) {
  LineWriter sw(listing, LineWriter::LineEnd::kLf);
  VM_COMPILER vmc(sw, plc.Names());
  vmc.compilerMode = true;
  vmc.parallelAsOr = !options.legacyParallel;
  vmc.Mnemo0_1();
  vmc.Reset();
  plc.vmCompile2(vmc, vmc.MasterRelay());
  sw.Line("");
  vmc.DumpBitsTable(sw);
  found.insert(found.end(), vmc.Diagnostics().begin(), vmc.Diagnostics().end());
  return sw.Flush();
}

// Reads `content` into `plc` and compiles it into `listing`; false when reading failed.
// `found` receives every finding, sorted by line.
bool Translate(const Options& options, PLC& plc, const std::string& content,
               const std::string& name, ListingOutput& listing, std::vector<Diagnostic>& found) {
  bool loaded = false;
  {
    TextSource text(content);
    LineReader sr(text, plc.Console(), name);
    loaded = IsFormat2_0(content) ? plc.LoadFrom2_0(sr) : plc.LoadFromLines(sr);
  }
  found = plc.TakeDiagnostics();
  if (loaded && !plc.ProgramFound()) found.emplace_back().reason = NoProgramReason(content);
  if (!loaded) return false;
  const size_t fromReading = found.size();
  OutputSink& sink = listing.Sink();
  // Text kept in memory fails only for want of memory; a file remembers its own failure.
  if (!Compile(options, plc, sink, found) && &sink == &listing.held) throw std::bad_alloc();
  AttachSourceLines(content, found.begin() + static_cast<std::ptrdiff_t>(fromReading),
                    found.end());
  std::stable_sort(found.begin(), found.end(), LineBefore);
  return true;
}

class CompilerMode {
 public:
  CompilerMode(const Options& options, RunEnvironment& env)
      : options_(options),
        env_(env),
        out_(env.out, LineWriter::LineEnd::kLf),
        errors_(env.err, LineWriter::LineEnd::kLf) {}
  ~CompilerMode() { errors_.Flush(); }

  int Run();

 private:
  // One input from reading to its outputs; whatever fails is that input's alone.
  bool Handle(const OutputPlan& plan);
  bool HandleInput(const OutputPlan& plan);
  bool Read(const OutputPlan& plan, std::string& content);
  // Prints the findings; true when one of them is an error.
  bool Report(const OutputPlan& plan, std::vector<Diagnostic>& found);
  bool WriteOutputs(const OutputPlan& plan, const PLC& plc, ListingOutput& listing);
  // Puts the listing's file in place; false (and reported) on failure.
  bool Finish(const std::string& path, ListingOutput& listing);
  // Writes the file at `path` with what `fill` puts into it; false (and reported) on failure.
  template <typename Fill>
  bool WriteFile(const std::string& path, Fill fill);
  void Error(const std::string& text);
  // Says that handling the input failed, without allocating: memory may be short.
  void InputFailed(const OutputPlan& plan, std::string_view what, std::string_view detail = {});

  const Options& options_;
  RunEnvironment& env_;
  LineWriter out_;
  LineWriter errors_;
};

void CompilerMode::Error(const std::string& text) { ReportProblem(errors_, "error: " + text); }

void CompilerMode::InputFailed(const OutputPlan& plan, std::string_view what,
                               std::string_view detail) {
  errors_.Put("korvane-compile: ").Put(plan.displayName).Put(": ").Put(what).Put(detail);
  errors_.EndLine().Flush();
}

bool CompilerMode::Read(const OutputPlan& plan, std::string& content) {
  std::string reason;
  if (plan.input == "-") {
    if (env_.in.ReadAll(content, reason)) return true;
    Error(plan.displayName + ": " + reason);
    return false;
  }
  switch (env_.files.ReadWhole(plan.input, content, reason)) {
    case ReadResult::kRead:
      return true;
    case ReadResult::kTooLarge:
      Error(plan.displayName + ": " + reason);
      return false;
    case ReadResult::kFailed:
      break;
  }
  Error("cannot read " + plan.displayName + ": " + reason);
  return false;
}

bool CompilerMode::Report(const OutputPlan& plan, std::vector<Diagnostic>& found) {
  bool failed = false;
  for (Diagnostic& finding : found) {
    if (finding.severity == Diagnostic::Severity::kWarning) {
      if (options_.warningsAreErrors) {
        finding.severity = Diagnostic::Severity::kError;
        finding.reason += " [-Werror]";
      } else if (options_.noWarnings) {
        continue;
      }
    }
    failed = failed || finding.severity == Diagnostic::Severity::kError;
    PrintDiagnostic(errors_, plan.displayName, finding);
  }
  return failed;
}

template <typename Fill>
bool CompilerMode::WriteFile(const std::string& path, Fill fill) {
  std::string reason;
  const std::unique_ptr<PendingFile> file = env_.files.Create(path, reason);
  if (file != nullptr) {
    fill(*file);  // a failed write is remembered by the file, and its Commit fails
    if (file->Commit()) return true;
    reason = file->Reason();
  }
  Error("cannot write " + path + ": " + reason);
  return false;
}

bool CompilerMode::Finish(const std::string& path, ListingOutput& listing) {
  std::string reason = listing.reason;
  if (listing.file != nullptr) {
    if (listing.file->Direct()) listing.held.WriteTo(*listing.file);
    if (listing.file->Commit()) return true;
    reason = listing.file->Reason();
  }
  Error("cannot write " + path + ": " + reason);
  return false;
}

bool CompilerMode::WriteOutputs(const OutputPlan& plan, const PLC& plc, ListingOutput& listing) {
  bool written = true;
  if (plan.listing) {
    written = Finish(*plan.listing, listing);
  } else {
    written = out_.Flush() && listing.held.WriteTo(env_.out);
    if (!written) Error("cannot write standard output: " + env_.out.Reason());
  }
  // The 2.0 text goes straight from the tree into its file, never held whole: deep blocks
  // make it many times larger than the program.
  if (plan.ld2) {
    written = WriteFile(*plan.ld2, [&](OutputSink& file) { plc.WriteText(file); }) && written;
  }
  return written;
}

bool CompilerMode::HandleInput(const OutputPlan& plan) {
  if (!plan.refusal.empty()) {
    Error(plan.displayName + ": " + plan.refusal + "; nothing written for it");
    return false;
  }
  std::string content;
  if (!Read(plan, content)) return false;
  NullSink nowhere;
  LineWriter console(nowhere);
  PLC plc(console);
  plc.useFileCycle = true;
  ListingOutput listing;
  listing.checking = options_.check;
  if (plan.listing && !options_.check) listing.file = env_.files.Create(*plan.listing, listing.reason);
  std::vector<Diagnostic> found;
  const bool compiled = Translate(options_, plc, content, plan.displayName, listing, found);
  if (Report(plan, found) || !compiled) return false;  // an unfinished file leaves no trace
  if (options_.check) return true;
  return WriteOutputs(plan, plc, listing);
}

bool CompilerMode::Handle(const OutputPlan& plan) {
  // Everything the input held is released while unwinding, before the report.
  try {
    return HandleInput(plan);
  } catch (const std::bad_alloc&) {
    InputFailed(plan, "out of memory");
  } catch (const std::exception& unexpected) {
    InputFailed(plan, "internal error: ", unexpected.what());
  }
  return false;
}

int CompilerMode::Run() {
  if (options_.help) {
    out_.Put(kHelpText);
  } else if (options_.version) {
    out_.Line(kVersionText);
  } else if (options_.listChips) {
    for (const McuIoInfoTag& chip : SupportedMcus) {
      out_.Put(chip.mcuName).Put(" (").PutInt(chip.pinCount).Put(" pins)").EndLine();
    }
  }
  if (options_.help || options_.version || options_.listChips) {
    if (out_.Flush()) return 0;
    Error("cannot write standard output: " + env_.out.Reason());
    return 1;
  }
  int exitCode = 0;
  for (const OutputPlan& plan : PlanOutputs(options_, env_.files)) {
    if (!Handle(plan)) exitCode = 1;
  }
  return exitCode;
}

}  // namespace

int RunCompilerMode(const Options& options, RunEnvironment& env) {
  return CompilerMode(options, env).Run();
}
