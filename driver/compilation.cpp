/*
 * Compiles a program text as far as its findings, and later into its listing. Compile loads the
 * text into a PLC whose console writes nowhere, then collects the reading diagnostics, adding one
 * when a loaded file holds no program. If loading succeeded, it runs the program and user-name
 * checks and orders all findings. Diagnostics attaches source lines on demand, and ReleaseFindings
 * or ForgetSource free that memory. EmitListing or EmitRecords then runs the target-code compiler
 * over the PLC's tree.
 */
#include "driver/compilation.h"

#include <algorithm>
#include <iterator>

#include "checks/static_checks.h"
#include "compiler/target_code.h"
#include "compiler/user_names.h"
#include "driver/compiler_reading.h"
#include "driver/source_lines.h"
#include "elements/plc.h"
#include "elements/target.h"
#include "io/diagnostic_rules.h"
#include "io/file_system.h"
#include "reader/format.h"
#include "reader/line_reader.h"
#include "text/quoted.h"
#include "text/utf8.h"
#include "vm/vm_compiler.h"

namespace {

bool AnyError(const std::vector<Diagnostic>& found) {
  return std::any_of(found.begin(), found.end(), [](const Diagnostic& finding) {
    return finding.severity == Diagnostic::Severity::kError;
  });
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

}  // namespace

// The member order matters here: nowhere_ must exist before console_ writes to it, and console_
// before the PLC takes it.
Compilation::Compilation(CompileOptions options)
    : options_(options), console_(nowhere_), plc_(std::make_unique<PLC>(console_)) {}

Compilation::~Compilation() = default;

std::unique_ptr<Compilation> Compilation::Compile(const std::string& source,
                                                  const std::string& name, CompileOptions options) {
  // Uses new rather than make_unique because the constructor is private.
  std::unique_ptr<Compilation> compiled(new Compilation(options));
  compiled->source_ = source;
  PLC& plc = *compiled->plc_;
  std::vector<Diagnostic> found;
  bool loaded = false;
  {
    TextSource text(source);
    LineReader sr(text, plc.Console(), name);
    sr.rules = kCompilerReading;
    loaded = IsFormat2_0(source) ? plc.LoadFrom2_0(sr) : plc.LoadFromLines(sr);
  }
  found = plc.TakeDiagnostics();
  plc.TimeTimersBy(plc.FileCycleTime());
  // Only a file that loaded yet held no program gets this syntax finding; a failed load has
  // already reported its own.
  if (loaded && !plc.ProgramFound()) {
    Diagnostic& none = found.emplace_back();
    none.rule = rule::kSyntax;
    none.reason = NoProgramReason(source);
  }
  // Taken before the findings are moved away, and handed to CheckProgram.
  const bool readingFailed = AnyError(found);
  Findings& findings = compiled->findings_;
  findings.Add(std::move(found));
  if (!loaded) return compiled;  // in the order of reading
  compiled->read_ = true;
  // A null warningShown means every rule is looked for.
  const auto shown = [&options](std::string_view rule) {
    return !options.warningShown || options.warningShown(rule);
  };
  // names_ is built here, so Names() is valid only for a program that was Read().
  findings.Add(CheckProgram(plc, compiled->names_.emplace(plc), readingFailed, shown));
  findings.Add(CheckUserNames(plc));
  findings.Order();
  return compiled;
}

// Builds a SourceLines over source_, which is empty after ForgetSource or ReleaseFindings.
std::vector<Diagnostic> Compilation::Diagnostics() const {
  std::vector<Diagnostic> all;
  if (findings_.Empty()) return all;
  const SourceLines lines(source_, findings_);
  all.reserve(findings_.Count());
  for (size_t i = 0; i < findings_.Count(); ++i) {
    lines.Attach(all.emplace_back(findings_.Get(i)));
  }
  return all;
}

// The source goes too, since no finding remains whose line would need it.
void Compilation::ReleaseFindings(bool keepNames) {
  if (!keepNames) names_.reset();
  findings_.Clear();
  source_ = {};
}

bool Compilation::HasError() const { return findings_.HasError(); }

const ELEM_TARGET* Compilation::Target() const { return plc_->SelectedTarget(); }

int32_t Compilation::CycleTime() const { return plc_->FileCycleTime(); }

int32_t Compilation::GivenCycleTime() const {
  const ELEM_TARGET* target = plc_->SelectedTarget();
  // 0 when there is no target, or when its cycleTime is not positive.
  return target != nullptr && target->cycleTime > 0 ? target->cycleTime : 0;
}

void Compilation::RecordBitsTable(const VM_COMPILER& vmc, CodeRecords& records) {
  int64_t line = vmc.LineNumber() + 2;  // after the empty line and the table's header
  records.BitsTableSize(vmc.BitsTable().size());
  for (const VM_BIT_INFO& row : vmc.BitsTable()) {
    records.BitsTableRow(row.BitName(), row.AssemblyName(), line++);
  }
}

// Discards the text into a NullSink, so that only the records are made.
void Compilation::EmitRecords(CodeRecords& records) {
  NullSink nowhere;
  LineWriter sw(nowhere, LineWriter::LineEnd::kLf);
  VM_COMPILER vmc(sw, plc_->Names());
  vmc.Mnemo0_1();
  vmc.Reset();
  vmc.RecordOnly(records);
  CompileTargetCode(vmc, *plc_, {.parallelAsOr = options_.parallelAsOr});
  RecordBitsTable(vmc, records);
}

ListingNotes Compilation::EmitListing(OutputSink& sink, ListingNotesWanted wanted,
                                      CodeRecords* records) {
  ListingNotes notes;
  // The marks count every byte and line end of the listing as it passes: only when a view
  // needs them is the listing written through them.
  const bool marked = wanted.rungSpans || wanted.elementEnds;
  ListingMarks marks(sink);
  // Routes through marks only when spans or element ends are wanted; otherwise lines go straight
  // to the sink.
  LineWriter sw(marked ? static_cast<OutputSink&>(marks) : sink, LineWriter::LineEnd::kLf);
  VM_COMPILER vmc(sw, plc_->Names());
  vmc.Mnemo0_1();
  vmc.Reset();
  if (records != nullptr) vmc.RecordInto(*records);
  // Rung marks flush the writer at each rung.
  if (marked) marks.Follow(vmc, sw);
  if (wanted.elementEnds) marks.FollowElements(vmc);
  CompileTargetCode(vmc, *plc_, {.parallelAsOr = options_.parallelAsOr});
  if (marked) marks.MarkEnd(sw);
  // RecordBitsTable counts past this empty line (LineNumber()+2), so the two must stay in step.
  sw.Line("");
  vmc.DumpBitsTable(sw);
  if (records != nullptr) RecordBitsTable(vmc, *records);
  notes.written = sw.Flush();
  if (marked) notes.rungSpans = std::move(marks.spans);
  notes.elementEnds.reserve(marks.elementEnds.size());
  for (const ElementEnd& end : marks.elementEnds) {
    notes.elementEnds.push_back({end.element, end.nextLine, end.state});
  }
  // Built only when the names were kept, so it is left empty after ReleaseFindings without
  // keepNames.
  if (wanted.crossReference && names_) notes.crossReference = BuildCrossReference(*names_, vmc);
  return notes;
}
