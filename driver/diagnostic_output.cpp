/*
 * Turns findings and the run's own problems into one of three forms on standard error. Plain text
 * is printed as each one arrives, while a JSON array or a SARIF log is collected in memory and
 * written only when Finish is called. MakeDiagnosticOutput picks the form from the options.
 * WarningShown and ApplyWarningOptions decide which warnings reach it and whether they become
 * errors. Findings concern an input's source; problems are failures of the run, such as a file
 * that cannot be read or written.
 */
#include "driver/diagnostic_output.h"

#include <algorithm>
#include <string>
#include <vector>

#include "driver/diagnostic_printer.h"
#include "driver/options.h"
#include "driver/report.h"
#include "io/diagnostic_rules.h"
#include "io/json_writer.h"
#include "io/line_writer.h"
#include "text/printable.h"

namespace {

// Any severity other than error is named "warning".
std::string_view SeverityName(Diagnostic::Severity severity) {
  return severity == Diagnostic::Severity::kError ? "error" : "warning";
}

class TextOutput : public DiagnosticOutput {
 public:
  TextOutput(LineWriter& errors, bool color) : errors_(errors), color_(color) {}
  // Text findings are printed at once, so they appear on standard error in the order they are
  // reported.
  void Finding(std::string_view file, const Diagnostic& found) override {
    PrintDiagnostic(errors_, file, found, color_);
  }
  void Problem(std::string_view, std::string_view text) override {
    // The file argument is ignored here; the text goes through Printable and always gets the
    // "error: " prefix.
    ReportProblem(errors_, "error: " + Printable(text));
  }

 private:
  LineWriter& errors_;
  bool color_;
};

// A finding with the file it is about, kept until the end.
struct Kept {
  std::string file;
  Diagnostic found;
};

// One JSON array, one object per finding on a line of its own.
class JsonOutput : public DiagnosticOutput {
 public:
  explicit JsonOutput(LineWriter& errors) : errors_(errors) {}
  void Finding(std::string_view file, const Diagnostic& found) override {
    kept_.push_back({std::string(file), found});
  }
  // A problem is kept as a finding holding only a file and a reason, so its line, column, severity
  // and rule are whatever a default Diagnostic holds.
  void Problem(std::string_view file, std::string_view text) override {
    Diagnostic& problem = kept_.emplace_back().found;
    kept_.back().file = file;
    problem.reason = text;
  }
  void Finish() override {
    // With two kept entries this writes "[", "\n{...}", ",\n{...}", then "\n]" and a line end;
    // with none it writes "[\n]".
    errors_.Put("[");
    for (size_t i = 0; i < kept_.size(); ++i) {
      std::string object;
      // Each object is rendered into its own string first, so it can follow its separator on a
      // line of its own.
      Write(JsonWriter(object, false), kept_[i]);
      errors_.Put(i == 0 ? "\n" : ",\n").Put(object);
    }
    errors_.Put("\n]").EndLine();
    errors_.Flush();
  }

 private:
  static void Write(JsonWriter json, const Kept& kept) {
    const Diagnostic& found = kept.found;
    json.BeginObject()
        .Key("file").String(kept.file)
        .Key("line").Int(found.line)
        .Key("column").Int(found.column)
        .Key("severity").String(SeverityName(found.severity))
        .Key("rule").String(found.rule)
        .Key("message").String(found.reason)
        .Key("notes").BeginArray();
    // Notes carry only their line, column and message; their source lines are not written in JSON.
    for (const DiagnosticNote& note : found.notes) {
      json.BeginObject()
          .Key("line").Int(note.line)
          .Key("column").Int(note.column)
          .Key("message").String(note.reason)
          .EndObject();
    }
    json.EndArray().EndObject();
  }

  LineWriter& errors_;
  std::vector<Kept> kept_;
};

// A file name as a URI: a relative reference, or a file: URI for an absolute path (a
// reference beginning with "/" would not combine with a base); every byte but the
// unreserved ones and "/" percent-encoded.
std::string UriOf(std::string_view path) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = path.starts_with('/') ? "file://" : "";
  for (const char c : path) {
    // The conversion to unsigned char keeps both nibble indexes in 0 to 15 for bytes above 0x7F,
    // which are encoded one byte at a time.
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri.push_back(c);
    } else {
      uri.push_back('%');
      uri.push_back(kHex[byte >> 4]);
      uri.push_back(kHex[byte & 0xF]);
    }
  }
  return uri;
}

// SARIF 2.1.0: one run of this tool, its rules, one result per finding; the run's own failures
// are notifications of its invocation.
class SarifOutput : public DiagnosticOutput {
 public:
  explicit SarifOutput(LineWriter& errors) : errors_(errors) {}
  // Results and problems are kept apart: results become the run's results, and problems become its
  // invocation's notifications.
  void Finding(std::string_view file, const Diagnostic& found) override {
    results_.push_back({std::string(file), found});
  }
  void Problem(std::string_view file, std::string_view text) override {
    Diagnostic& problem = problems_.emplace_back().found;
    problems_.back().file = file;
    problem.reason = text;
  }
  void Finish() override {
    std::string text;
    JsonWriter json(text, true);
    // The whole log is built in one string and written at Finish, because the rules list depends
    // on every result already being kept.
    json.BeginObject()
        .Key("$schema").String("https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json")
        .Key("version").String("2.1.0")
        .Key("runs").BeginArray().BeginObject();
    WriteTool(json);
    WriteInvocation(json);
    json.Key("columnKind").String("unicodeCodePoints");
    json.Key("results").BeginArray();
    for (const Kept& result : results_) WriteResult(json, result);
    json.EndArray().EndObject().EndArray().EndObject();
    errors_.Put(text).EndLine();
    errors_.Flush();
  }

 private:
  // The rules the results name, in the order of the table; a result gives its rule's index.
  void WriteTool(JsonWriter& json) {
    json.Key("tool").BeginObject().Key("driver").BeginObject()
        .Key("name").String("korvane-compile")
        .Key("version").String(std::string_view(kVersionText).substr(std::string_view(kVersionText).rfind(' ') + 1))
        .Key("rules").BeginArray();
    // Only rules named by some result are listed, in table order, and ruleIndex_ records them for
    // WriteResult; WriteTool must therefore run before any result is written. Each rule scans
    // every result.
    for (const RuleInfo& info : AllRules()) {
      const bool used = std::any_of(results_.begin(), results_.end(),
                                    [&](const Kept& result) { return result.found.rule == info.name; });
      if (!used) continue;
      ruleIndex_.emplace_back(info.name);
      json.BeginObject()
          .Key("id").String(info.name)
          .Key("shortDescription").BeginObject().Key("text").String(info.summary).EndObject()
          .Key("fullDescription").BeginObject().Key("text").String(info.meaning).EndObject()
          .Key("help").BeginObject().Key("text").String(info.remedy).EndObject()
          .Key("defaultConfiguration").BeginObject().Key("level").String(SeverityName(info.severity)).EndObject()
          .EndObject();
    }
    json.EndArray().EndObject().EndObject();
  }

  void WriteInvocation(JsonWriter& json) const {
    json.Key("invocations").BeginArray().BeginObject()
        .Key("executionSuccessful").Bool(problems_.empty())
        .Key("toolExecutionNotifications").BeginArray();
    for (const Kept& problem : problems_) {
      json.BeginObject().Key("level").String("error")
          .Key("message").BeginObject().Key("text").String(problem.found.reason).EndObject();
      // A problem with an empty file name, such as a failure to write standard output, gets no
      // location.
      if (!problem.file.empty()) {
        json.Key("locations").BeginArray().BeginObject();
        WritePhysical(json, problem.file, 0, 0, {});
        json.EndObject().EndArray();
      }
      json.EndObject();
    }
    json.EndArray().EndObject().EndArray();
  }

  // A result about the whole file ("no program in this file") is placed at its start, as
  // code-scanning services need a region to show it.
  static void WritePhysical(JsonWriter& json, std::string_view file, int64_t line, int64_t column,
                            std::string_view source, bool result = false) {
    json.Key("physicalLocation").BeginObject()
        .Key("artifactLocation").BeginObject().Key("uri").String(UriOf(file)).EndObject();
    // A line of 0 gives no region to a note, and gives a result only startLine 1 with no snippet;
    // a column of 0 leaves out startColumn.
    if (line > 0) {
      json.Key("region").BeginObject().Key("startLine").Int(line);
      if (column > 0) json.Key("startColumn").Int(column);
      json.Key("snippet").BeginObject().Key("text").String(source).EndObject().EndObject();
    } else if (result) {
      json.Key("region").BeginObject().Key("startLine").Int(1).EndObject();
    }
    json.EndObject();
  }

  void WriteResult(JsonWriter& json, const Kept& result) const {
    const Diagnostic& found = result.found;
    json.BeginObject();
    // A result whose rule is empty or missing from the table gets neither ruleId nor ruleIndex.
    const auto rule = std::find(ruleIndex_.begin(), ruleIndex_.end(), found.rule);
    if (rule != ruleIndex_.end()) {
      json.Key("ruleId").String(found.rule).Key("ruleIndex").Int(rule - ruleIndex_.begin());
    }
    json.Key("level").String(SeverityName(found.severity))
        .Key("message").BeginObject().Key("text").String(found.reason).EndObject()
        .Key("locations").BeginArray().BeginObject();
    WritePhysical(json, result.file, found.line, found.column, found.sourceLine, true);
    json.EndObject().EndArray();
    if (!found.notes.empty()) {
      json.Key("relatedLocations").BeginArray();
      for (size_t i = 0; i < found.notes.size(); ++i) {
        const DiagnosticNote& note = found.notes[i];
        // Each note's id is its position among the finding's notes, starting at 0.
        json.BeginObject().Key("id").Int(static_cast<int64_t>(i));
        WritePhysical(json, result.file, note.line, note.column, note.sourceLine);
        json.Key("message").BeginObject().Key("text").String(note.reason).EndObject().EndObject();
      }
      json.EndArray();
    }
    json.EndObject();
  }

  LineWriter& errors_;
  std::vector<Kept> results_;
  std::vector<Kept> problems_;
  std::vector<std::string_view> ruleIndex_;  // the rules written, in order
};

}  // namespace

bool WarningShown(const Options& options, std::string_view rule) {
  // With no rule name, only the option that turns off all warnings hides a warning.
  return !options.noWarnings && (rule.empty() || options.silencedWarnings.count(rule) == 0);
}

// Non-warnings always pass unchanged, and false means the warning is dropped. When warnings are
// errors, a shown warning becomes an error, and only one without a rule name gets " [-Werror]"
// appended to its reason.
bool ApplyWarningOptions(const Options& options, Diagnostic& found) {
  if (found.severity != Diagnostic::Severity::kWarning) return true;
  if (!WarningShown(options, found.rule)) return false;
  if (options.warningsAreErrors) {
    found.severity = Diagnostic::Severity::kError;
    if (found.rule.empty()) found.reason += " [-Werror]";
  }
  return true;
}

std::unique_ptr<DiagnosticOutput> MakeDiagnosticOutput(const Options& options, LineWriter& errors,
                                                       bool colorTerminal) {
  switch (options.diagnosticsFormat) {
    case DiagnosticsFormat::kJson:
      return std::make_unique<JsonOutput>(errors);
    case DiagnosticsFormat::kSarif:
      return std::make_unique<SarifOutput>(errors);
    case DiagnosticsFormat::kText:
      break;
  }
  // Color is used when forced, or in auto mode when the caller says standard error is a colour
  // terminal; JSON and SARIF take no colour.
  const bool color = options.color == ColorChoice::kAlways ||
                     (options.color == ColorChoice::kAuto && colorTerminal);
  return std::make_unique<TextOutput>(errors, color);
}
