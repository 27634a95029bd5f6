#include "driver/compiler_run.h"

#include <algorithm>
#include <string>

#include "checks/cross_reference.h"
#include "checks/name_uses.h"
#include "checks/static_checks.h"
#include "diagram/listing_marks.h"
#include "diagram/program_page.h"
#include "diagram/text_diagram.h"
#include "driver/diagnostic_output.h"
#include "driver/options.h"
#include "driver/output_plan.h"
#include "driver/report.h"
#include "driver/run.h"
#include "driver/source_lines.h"
#include "elements/plc.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "reader/format.h"
#include "reader/line_reader.h"
#include "reader/mcu_catalogue.h"
#include "vm/vm_compiler.h"

namespace {

// What one input gave: its findings, and the listing when it compiled.
struct Compiled {
  std::vector<Diagnostic> diagnostics;
  TextBlocks listing;
  TextBlocks ld2;
  TextBlocks xref;
  RungSpans rungSpans;  // where each rung's code is in the listing, for the page
  CrossReference crossReference;  // for the page
  TextBlocks diagram;
};

bool LineBefore(const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; }

bool HasError(const std::vector<Diagnostic>& found) {
  return std::any_of(found.begin(), found.end(), [](const Diagnostic& finding) {
    return finding.severity == Diagnostic::Severity::kError;
  });
}

void Compile(const Options& options, PLC& plc, const ProgramNames& names, Compiled& result) {
  TextBlocks listing;
  {
    ListingMarks marks(listing);
    LineWriter sw(marks, LineWriter::LineEnd::kLf);
    VM_COMPILER vmc(sw, plc.Names());
    vmc.compilerMode = true;
    vmc.parallelAsOr = !options.legacyParallel;
    vmc.Mnemo0_1();
    vmc.Reset();
    if (options.htmlFile) marks.Follow(vmc, sw);
    plc.vmCompile2(vmc, vmc.MasterRelay());
    marks.MarkEnd(sw);
    result.rungSpans = std::move(marks.spans);
    sw.Line("");
    vmc.DumpBitsTable(sw);
    result.diagnostics.insert(result.diagnostics.end(), vmc.Diagnostics().begin(),
                              vmc.Diagnostics().end());
    if (options.xref || options.htmlFile) result.crossReference = BuildCrossReference(names, vmc);
    if (options.xref) {
      LineWriter xref(result.xref, LineWriter::LineEnd::kLf);
      WriteCrossReference(xref, result.crossReference);
    }
  }
  result.listing = std::move(listing);
}

// The views of the program the options ask for: its text diagram, and its page, which goes
// straight into `page` (its file) rather than being held: it is several times the listing.
void DrawViews(const Options& options, const TextDiagramStyle& style, const PLC& plc,
               const std::string& name, Compiled& result, OutputSink* page) {
  if (options.diagram) {
    LineWriter writer(result.diagram, LineWriter::LineEnd::kLf);
    DrawTextDiagram(plc.Program(), name, style, writer);
  }
  if (page != nullptr) {
    LineWriter writer(*page, LineWriter::LineEnd::kLf);
    ProgramPage(plc, name, result.listing, result.rungSpans, &result.crossReference)->Write(writer);
  }
}

// `page`: where the page goes, when one is asked for; it is written only for an input
// without errors.
Compiled Translate(const Options& options, const TextDiagramStyle& style, const std::string& content,
                   const std::string& name, OutputSink* page) {
  Compiled result;
  NullSink nowhere;
  LineWriter console(nowhere);
  PLC plc(console);
  plc.useFileCycle = true;
  LineReader sr(content, console, name);
  sr.compilerMode = true;
  const bool loaded = IsFormat2_0(content) ? plc.LoadFrom2_0(sr) : plc.LoadFromLines(sr);
  result.diagnostics = plc.Diagnostics();
  if (loaded && !plc.ProgramFound()) {
    Diagnostic& none = result.diagnostics.emplace_back();
    none.reason = "no program in this file (it starts with neither Korvane0.1 nor PROGRAM)";
  }
  if (!loaded) {
    AttachSourceLines(content, result.diagnostics);
    return result;
  }
  const ProgramNames names(plc);
  const std::vector<Diagnostic> checked = CheckProgram(plc, names, HasError(result.diagnostics));
  result.diagnostics.insert(result.diagnostics.end(), checked.begin(), checked.end());
  Compile(options, plc, names, result);
  AttachSourceLines(content, result.diagnostics);
  std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(), LineBefore);
  if (options.ld2) result.ld2 = plc.ToText();
  if (!HasError(result.diagnostics)) DrawViews(options, style, plc, name, result, page);
  return result;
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
  bool Read(const OutputPlan& plan, std::string& content);
  // Prints the findings; true when one of them is an error.
  bool Report(const OutputPlan& plan, std::vector<Diagnostic>& found);
  bool Write(const std::string& path, const TextBlocks& text);
  // Puts a file written while it was made in place; `reason` says why there is none.
  bool Commit(const std::string& path, PendingFile* file, std::string reason);
  bool WriteStandardOutput(const TextBlocks& text);
  // The cross-reference, when asked for, to its file or standard output.
  bool WriteXref(const OutputPlan& plan, const TextBlocks& xref);
  bool Handle(const OutputPlan& plan);
  bool ListingToStandardOutput() const;
  TextDiagramStyle DiagramStyle() const;
  // A failure of the run, about `file` when it concerns one.
  void Error(const std::string& text, std::string_view file = {});

  const Options& options_;
  RunEnvironment& env_;
  LineWriter out_;
  LineWriter errors_;
  int64_t diagramsShown_ = 0;
  std::unique_ptr<DiagnosticOutput> diagnostics_ =
      MakeDiagnosticOutput(options_, errors_, env_.errIsTerminal && !env_.noColor);
};

void CompilerMode::Error(const std::string& text, std::string_view file) {
  diagnostics_->Problem(file, text);
}

bool CompilerMode::Read(const OutputPlan& plan, std::string& content) {
  std::string reason;
  if (plan.input == "-") {
    if (env_.in.ReadAll(content, reason)) return true;
    Error(plan.displayName + ": " + reason, plan.displayName);
    return false;
  }
  switch (env_.files.ReadWhole(plan.input, content, reason)) {
    case ReadResult::kRead:
      return true;
    case ReadResult::kTooLarge:
      Error(plan.displayName + ": " + reason, plan.displayName);
      return false;
    case ReadResult::kFailed:
      break;
  }
  Error("cannot read " + plan.displayName + ": " + reason, plan.displayName);
  return false;
}

bool CompilerMode::Report(const OutputPlan& plan, std::vector<Diagnostic>& found) {
  bool failed = false;
  for (Diagnostic& finding : found) {
    if (!ApplyWarningOptions(options_, finding)) continue;
    failed = failed || finding.severity == Diagnostic::Severity::kError;
    diagnostics_->Finding(plan.displayName, finding);
  }
  return failed;
}

bool CompilerMode::WriteXref(const OutputPlan& plan, const TextBlocks& xref) {
  if (!options_.xref) return true;
  if (plan.xref) return Write(*plan.xref, xref);
  if (out_.Flush() && xref.WriteTo(env_.out)) return true;
  Error("cannot write standard output: " + env_.out.Reason());
  return false;
}

bool CompilerMode::Write(const std::string& path, const TextBlocks& text) {
  std::string reason;
  if (WriteWholeFile(env_.files, path, text, reason)) return true;
  Error("cannot write " + path + ": " + reason, path);
  return false;
}

bool CompilerMode::Commit(const std::string& path, PendingFile* file, std::string reason) {
  if (file != nullptr) {
    if (file->Commit()) return true;
    reason = file->Reason();
  }
  Error("cannot write " + path + ": " + reason, path);
  return false;
}

bool CompilerMode::WriteStandardOutput(const TextBlocks& text) {
  if (out_.Flush() && text.WriteTo(env_.out)) return true;
  Error("cannot write standard output: " + env_.out.Reason());
  return false;
}

// The views replace the listing on standard output: it is written only where -o or -d say.
bool CompilerMode::ListingToStandardOutput() const {
  return options_.output || !(options_.diagram || options_.htmlFile);
}

// Unicode box drawing when the locale is UTF-8; the terminal's width when the diagram goes
// to one.
TextDiagramStyle CompilerMode::DiagramStyle() const {
  TextDiagramStyle style;
  style.unicode = !options_.ascii && env_.utf8Locale;
  if (options_.width) {
    style.width = *options_.width;
  } else if (!options_.diagramFile && env_.outColumns > 0) {
    style.width = env_.outColumns;
  }
  return style;
}

bool CompilerMode::Handle(const OutputPlan& plan) {
  if (!plan.refusal.empty()) {
    Error(plan.displayName + ": " + plan.refusal + "; nothing written for it", plan.displayName);
    return false;
  }
  std::string content;
  if (!Read(plan, content)) return false;
  // The page goes into its file as it is made; an input with errors leaves no trace of it.
  std::unique_ptr<PendingFile> page;
  std::string pageReason;
  if (plan.html && !options_.check) page = env_.files.Create(*plan.html, pageReason);
  Compiled compiled = Translate(options_, DiagramStyle(), content, plan.displayName, page.get());
  if (Report(plan, compiled.diagnostics)) return false;
  if (options_.check) return WriteXref(plan, compiled.xref);
  bool written = true;
  if (plan.listing) {
    written = Write(*plan.listing, compiled.listing);
  } else if (ListingToStandardOutput()) {
    written = WriteStandardOutput(compiled.listing);
  }
  if (plan.ld2) written = Write(*plan.ld2, compiled.ld2) && written;
  if (plan.diagram) {
    written = Write(*plan.diagram, compiled.diagram) && written;
  } else if (options_.diagram) {
    // A blank line between the diagrams of several inputs.
    if (diagramsShown_++ > 0) out_.EndLine();
    written = WriteStandardOutput(compiled.diagram) && written;
  }
  if (plan.html) written = Commit(*plan.html, page.get(), pageReason) && written;
  return WriteXref(plan, compiled.xref) && written;
}

int CompilerMode::Run() {
  if (options_.help) {
    out_.Put(HelpText());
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
  for (const OutputPlan& plan : PlanOutputs(options_)) {
    if (!Handle(plan)) exitCode = 1;
  }
  diagnostics_->Finish();
  return exitCode;
}

}  // namespace

int RunCompilerMode(const Options& options, RunEnvironment& env) {
  return CompilerMode(options, env).Run();
}
