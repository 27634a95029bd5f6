#include "driver/compiler_run.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "checks/cross_reference.h"
#include "diagram/program_page.h"
#include "diagram/text_diagram.h"
#include "driver/compilation.h"
#include "driver/diagnostic_output.h"
#include "driver/freed_memory.h"
#include "driver/machine_outputs.h"
#include "driver/options.h"
#include "driver/output_plan.h"
#include "driver/process_guard.h"
#include "driver/report.h"
#include "driver/run.h"
#include "driver/source_lines.h"
#include "elements/plc.h"
#include "emitc/c_program.h"
#include "io/file_system.h"
#include "io/findings.h"
#include "io/line_writer.h"
#include "machine/listing.h"
#include "reader/mcu_catalogue.h"

namespace {

// What one input gave besides its listing and its 2.0 text: the listing's notes, its rungs'
// spans and its cross-reference (for --xref and the page).
struct Compiled {
  ListingNotes notes;
};

// Standard output as the listing is written to it; remembers that a write failed.
class StandardOutputSink : public OutputSink {
 public:
  explicit StandardOutputSink(OutputSink& out) : out_(out) {}
  bool Write(std::string_view bytes) override {
    if (!failed_) failed_ = !out_.Write(bytes);
    return !failed_;
  }
  std::string Reason() const override { return out_.Reason(); }
  bool Failed() const { return failed_; }

 private:
  OutputSink& out_;
  bool failed_ = false;
};

// Text kept whole in memory; a failed write is memory running out.
class HeldText : public OutputSink {
 public:
  bool Write(std::string_view bytes) override {
    if (!failed_) failed_ = !text.Write(bytes);
    return !failed_;
  }
  bool Failed() const { return failed_; }

  TextBlocks text;

 private:
  bool failed_ = false;
};

// Where the listing, or the page, goes while it is made. Every finding of the input is known
// before it is made, so it goes straight into its file (a device too) or onto standard
// output; it is also kept whole where something is made from it (the listing, for the image,
// the firmware and the C), and the page is kept whole for a device when the listing goes to a
// device at the same time, so that the two cannot mingle there.
struct StreamedOutput {
  std::unique_ptr<PendingFile> file;  // its file, once started; null: none, or see `reason`
  std::optional<StandardOutputSink> standardOutput;  // the listing, when it goes there
  std::string reason;                 // why the file could not be started
  HeldText held;                      // the text, when `keep` or `holdForFile`
  NullSink none;                      // when it goes nowhere, or its file failed to start
  CopiesSink copies;                  // where it goes, and `held`
  bool unwanted = false;    // --check; the listing: views alone on standard output
  bool keep = false;        // the image, the firmware or the C is made from the listing
  bool holdForFile = false; // written into its file only once it is whole

  bool Direct() const { return standardOutput.has_value() || (file != nullptr && file->Direct()); }
  // To be called once.
  OutputSink& Sink() {
    if (unwanted) return none;
    if (holdForFile) return held;
    OutputSink& destination = standardOutput ? *standardOutput
                              : file != nullptr ? static_cast<OutputSink&>(*file)
                                                : none;
    if (!keep) return destination;
    if (&destination != &none) copies.Add(destination);
    copies.Add(held);
    return copies;
  }
};

// Text kept in memory fails only for want of memory, which is then the input's failure; a
// file remembers its own failure, and its commit reports it.
void Finished(LineWriter& writer, const OutputSink& sink, const StreamedOutput* output = nullptr) {
  if (!writer.Flush() && (output == nullptr || &sink == &output->held)) throw std::bad_alloc();
}

// Emits the listing of the compiled program, which has no error; with a page, the page is
// written meanwhile and the listing is made while its data is, so that neither is held.
void Emit(const Options& options, Compilation& program, const std::string& name,
          StreamedOutput& listing, StreamedOutput& page, Compiled& result) {
  OutputSink& sink = listing.Sink();
  const ListingNotesWanted wanted{.rungSpans = options.htmlFile.has_value(),
                                  .crossReference = options.xref || options.htmlFile.has_value()};
  OutputSink& pageSink = page.Sink();
  if (options.htmlFile && &pageSink != &page.none) {
    const auto emit = [&](OutputSink& shown) {
      CopiesSink both;
      both.Add(sink);
      both.Add(shown);
      result.notes = program.EmitListing(both, wanted);
    };
    LineWriter writer(pageSink, LineWriter::LineEnd::kLf);
    ProgramPage(program.Plc(), name, emit, result.notes.rungSpans, &result.notes.crossReference)->Write(writer);
    Finished(writer, pageSink, &page);
  } else {
    result.notes = program.EmitListing(sink, wanted);
  }
  if (listing.held.Failed()) throw std::bad_alloc();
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
  // Prints the findings, with their lines from `lines`; true when one of them is an error.
  bool Report(const OutputPlan& plan, const SourceLines& lines, const Findings& found);
  // Writes the file at `path` with what `fill` puts into it; false (and reported) on failure.
  template <typename Fill>
  bool WriteFile(const std::string& path, Fill fill);
  // Puts the listing's or the page's file in place; false (and reported) on failure.
  bool Finish(const std::string& path, StreamedOutput& output);
  bool WriteStandardOutput(const TextBlocks& text);
  // The cross-reference, when asked for, to its file or standard output.
  bool WriteXref(const OutputPlan& plan, const CrossReference& xref);
  // One input from reading to its outputs; whatever fails is that input's alone.
  bool Handle(const OutputPlan& plan);
  bool HandleInput(const OutputPlan& plan);
  bool WriteOutputs(const OutputPlan& plan, const PLC& plc, StreamedOutput& listing,
                    StreamedOutput& page, const Compiled& compiled, const MachineOutputs& machine);
  // The image and the firmware, when asked for; false (and reported) when they cannot be made.
  bool MakeMachine(const OutputPlan& plan, const PLC& plc, const TextBlocks& listing,
                   MachineOutputs& machine);
  // The program as C, translated from its listing as the simulator decodes it.
  bool WriteC(const OutputPlan& plan, const PLC& plc, const TextBlocks& listing);
  bool ListingToStandardOutput() const;
  TextDiagramStyle DiagramStyle() const;
  // A failure of the run, about `file` when it concerns one.
  void Error(const std::string& text, std::string_view file = {});
  // Says that handling the input failed ("motor.ld: out of memory").
  void Failed(const OutputPlan& plan, std::string_view what);

  const Options& options_;
  RunEnvironment& env_;
  LineWriter out_;
  LineWriter errors_;
  int64_t diagramsShown_ = 0;
  bool standardOutputFailed_ = false;
  std::unique_ptr<DiagnosticOutput> diagnostics_ =
      MakeDiagnosticOutput(options_, errors_, env_.errIsTerminal && !env_.noColor);
};

void CompilerMode::Error(const std::string& text, std::string_view file) {
  diagnostics_->Problem(file, text);
}

void CompilerMode::Failed(const OutputPlan& plan, std::string_view what) {
  if (options_.diagnosticsFormat != DiagnosticsFormat::kText) {
    diagnostics_->Problem(plan.displayName, plan.displayName + ": " + std::string(what));
    return;
  }
  // Put by pieces into the writer's own buffer: memory may still be short. In the name of
  // the program that runs, korvane-sim when it compiles a program to run it.
  errors_.Put(FatalReportName()).Put(": ").Put(plan.displayName).Put(": ").Put(what).EndLine().Flush();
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

bool CompilerMode::Report(const OutputPlan& plan, const SourceLines& lines,
                          const Findings& found) {
  bool failed = false;
  for (size_t i = 0; i < found.Count(); ++i) {
    Diagnostic finding = found.Get(i);
    if (!ApplyWarningOptions(options_, finding)) continue;
    lines.Attach(finding);
    failed = failed || finding.severity == Diagnostic::Severity::kError;
    diagnostics_->Finding(plan.displayName, finding);
  }
  return failed;
}

bool CompilerMode::WriteXref(const OutputPlan& plan, const CrossReference& xref) {
  if (!options_.xref) return true;
  // Written from the table as it goes out, never held as text.
  if (plan.xref) {
    return WriteFile(*plan.xref, [&](OutputSink& file) {
      LineWriter writer(file, LineWriter::LineEnd::kLf);
      WriteCrossReference(writer, xref);
      writer.Flush();
    });
  }
  WriteCrossReference(out_, xref);
  return WriteStandardOutput(TextBlocks());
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
  Error("cannot write " + path + ": " + reason, path);
  return false;
}

bool CompilerMode::Finish(const std::string& path, StreamedOutput& output) {
  std::string reason = output.reason;
  if (output.file != nullptr) {
    if (output.holdForFile) output.held.text.WriteTo(*output.file);
    if (output.file->Commit()) return true;
    reason = output.file->Reason();
  }
  Error("cannot write " + path + ": " + reason, path);
  return false;
}

bool CompilerMode::WriteStandardOutput(const TextBlocks& text) {
  if (out_.Flush() && text.WriteTo(env_.out)) return true;
  // Said once: every later output meant for it fails for the same reason.
  if (!standardOutputFailed_) Error("cannot write standard output: " + env_.out.Reason());
  standardOutputFailed_ = true;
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

bool CompilerMode::MakeMachine(const OutputPlan& plan, const PLC& plc, const TextBlocks& listing,
                               MachineOutputs& machine) {
  if (!plan.image && !plan.hex) return true;
  std::string text;
  for (const std::string& block : listing.blocks) text += block;
  try {
    machine = MakeMachineOutputs(plc, text, plan.image.has_value(), plan.hex.has_value());
  } catch (const MachineOutputError& error) {
    Error(plan.displayName + ": " + error.what(), plan.displayName);
    return false;
  }
  if (options_.verbose && machine.hex) {
    errors_.Put(plan.displayName).Put(": ").Put(machine.usage).EndLine().Flush();
  }
  return true;
}

bool CompilerMode::WriteOutputs(const OutputPlan& plan, const PLC& plc, StreamedOutput& listing,
                                StreamedOutput& page, const Compiled& compiled,
                                const MachineOutputs& machine) {
  bool written = true;
  if (plan.listing) {
    written = Finish(*plan.listing, listing);
  } else if (listing.standardOutput) {
    // Said once: every later output meant for it fails for the same reason.
    if (listing.standardOutput->Failed() && !standardOutputFailed_) {
      Error("cannot write standard output: " + listing.standardOutput->Reason());
    }
    standardOutputFailed_ = standardOutputFailed_ || listing.standardOutput->Failed();
    written = !listing.standardOutput->Failed();
  } else if (ListingToStandardOutput() && !options_.check) {
    // Standard output had failed before the listing was made: reported as for every output
    // meant for it.
    written = WriteStandardOutput(TextBlocks());
  }
  // The 2.0 text goes straight from the tree into its file, never held whole: deep blocks
  // make it many times larger than the program.
  if (plan.ld2) {
    written = WriteFile(*plan.ld2, [&](OutputSink& file) { plc.WriteText(file); }) && written;
  }
  // The diagram is drawn rung by rung into where it goes: memory follows the largest rung.
  const auto drawDiagram = [&](LineWriter& writer) {
    DrawTextDiagram(plc.Program(), plan.displayName, DiagramStyle(), writer);
  };
  if (plan.diagram) {
    written = WriteFile(*plan.diagram, [&](OutputSink& file) {
      LineWriter writer(file, LineWriter::LineEnd::kLf);
      drawDiagram(writer);
      writer.Flush();
    }) && written;
  } else if (options_.diagram) {
    // A blank line between the diagrams of several inputs.
    if (diagramsShown_++ > 0) out_.EndLine();
    drawDiagram(out_);
    written = WriteStandardOutput(TextBlocks()) && written;
  }
  if (plan.html) written = Finish(*plan.html, page) && written;
  const auto bytes = [](const std::string& data) {
    return [&data](OutputSink& file) { file.Write(data); };
  };
  if (plan.image) written = WriteFile(*plan.image, bytes(*machine.image)) && written;
  if (plan.hex) written = WriteFile(*plan.hex, bytes(*machine.hex)) && written;
  if (plan.emitC) written = WriteC(plan, plc, listing.held.text) && written;
  return WriteXref(plan, compiled.notes.crossReference) && written;
}

bool CompilerMode::WriteC(const OutputPlan& plan, const PLC& plc, const TextBlocks& listing) {
  const Listing decoded = Listing::Decode(listing.Joined());
  CProgramOptions c;
  c.programName = plan.displayName;
  c.cycleMicroseconds = plc.CycleTime();
  return WriteFile(*plan.emitC, [&](OutputSink& file) {
    LineWriter writer(file, LineWriter::LineEnd::kLf);
    WriteCProgram(decoded, c, writer);
    writer.Flush();
  });
}

bool CompilerMode::HandleInput(const OutputPlan& plan) {
  if (!plan.refusal.empty()) {
    Error(plan.displayName + ": " + plan.refusal + "; nothing written for it", plan.displayName);
    return false;
  }
  std::string content;
  if (!Read(plan, content)) return false;
  StreamedOutput listing;
  // The image, the firmware and the C are made from the listing.
  listing.keep = plan.image || plan.hex || plan.emitC;
  listing.unwanted = options_.check || (!plan.listing && !ListingToStandardOutput() && !listing.keep);
  if (plan.listing && !options_.check) listing.file = env_.files.Create(*plan.listing, listing.reason);
  StreamedOutput page;
  page.unwanted = options_.check || !plan.html;
  if (!page.unwanted) page.file = env_.files.Create(*plan.html, page.reason);
  const bool crossReference = options_.xref || options_.htmlFile.has_value();
  const std::unique_ptr<Compilation> program = Compilation::Compile(
      content, plan.displayName,
      {.parallelAsOr = !options_.legacyParallel,
       .warningShown = [this](std::string_view rule) { return WarningShown(options_, rule); }});
  {
    // The text is needed no more once the findings' lines are taken from it: it goes before
    // they are printed.
    const SourceLines lines(content, program->Found());
    program->ForgetSource();
    std::string().swap(content);
    if (Report(plan, lines, program->Found()) || !program->Read()) return false;  // no file is left
  }
  // What only the findings needed goes before the listing is made; the names stay for a
  // cross-reference.
  program->ReleaseFindings(/*keepNames=*/crossReference);
  // Nothing is wrong with the input: only writing can fail from here on. Should standard
  // output fail now, it is reported below as for every output meant for it.
  if (!listing.unwanted && !plan.listing && ListingToStandardOutput() && out_.Flush()) {
    listing.standardOutput.emplace(env_.out);
  }
  page.holdForFile = page.file != nullptr && page.file->Direct() && listing.Direct() && !listing.unwanted;
  Compiled compiled;
  Emit(options_, *program, plan.displayName, listing, page, compiled);
  if (options_.check) return WriteXref(plan, compiled.notes.crossReference);
  MachineOutputs machine;
  const PLC& plc = program->Plc();
  if (!MakeMachine(plan, plc, listing.held.text, machine)) return false;
  return WriteOutputs(plan, plc, listing, page, compiled, machine);
}

bool CompilerMode::Handle(const OutputPlan& plan) {
  // Everything the input held is released while unwinding, before the report.
  try {
    return HandleInput(plan);
  } catch (const std::bad_alloc&) {
    Failed(plan, "out of memory");
  } catch (const std::exception& unexpected) {
    Failed(plan, "internal error: " + std::string(unexpected.what()));
  }
  return false;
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
  for (const OutputPlan& plan : PlanOutputs(options_, env_.files)) {
    if (!Handle(plan)) exitCode = 1;
  }
  diagnostics_->Finish();
  return exitCode;
}

}  // namespace

int RunCompilerMode(const Options& options, RunEnvironment& env) {
  KeepLargeBlocksApart();
  return CompilerMode(options, env).Run();
}
