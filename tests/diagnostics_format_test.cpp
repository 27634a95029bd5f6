// Machine-readable findings: the JSON and SARIF documents on standard error are read back
// with a JSON reader of the tests' own, and every field is held against what the run found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/diagnostic_rules.h"
#include "io/json_writer.h"
#include "tests/json_value.h"
#include "tests/test_support.h"

namespace {

// Warnings with a note in one file, an error with a note in another (whose name needs
// escaping in a URI), and a file that cannot be read.
const char* const kWarned =
    "Korvane0.1\n"
    "IO LIST\n"
    "Xa at 10\n"
    "END\n"
    "PROGRAM\n"
    "RUNG\n"
    "TON Tshort 15000\n"
    "COIL Yb 0 0 0\n"
    "END\n"
    "RUNG\n"
    "CONTACTS Xa 0\n"
    "COIL Yb 0 0 0\n"
    "END\n";
const char* const kBroken =
    "Korvane0.1\n"
    "PROGRAM\n"
    "RUNG\n"
    "  SERIES\n"
    "    CONTACTS Xa 0\n"
    "  COIL Yb 0 0 0\n"
    "END\n"
    "RUNG\n"
    "END\n";

// Runs the check over three files. Only two of them are in the in-memory file system, so reading
// missing.ld fails and produces a problem of its own beside the findings.
ToolRun RunFormat(const std::string& format) {
  MemoryFileSystem files;
  files.files["warned.ld"] = kWarned;
  files.files["two words.ld"] = kBroken;
  return RunTool({"--check", "--diagnostics-format=" + format, "warned.ld", "two words.ld",
                  "missing.ld"},
                 std::move(files));
}

// One finding as both formats should show it, with lines and columns counted from 1. Each note is
// a (line, column, message) tuple. The source field is compared with the SARIF snippet.
struct Expected {
  std::string file;
  int64_t line, column;
  std::string severity, rule, message;
  std::vector<std::tuple<int64_t, int64_t, std::string>> notes;
  std::string source;  // the line the finding is on
};

// Built once and shared by the JSON and SARIF tests. The timer finding's column 12 is where 15000
// starts in "TON Tshort 15000". The coil's column 6 is its name in "COIL Yb".
const std::vector<Expected>& ExpectedFindings() {
  static const std::vector<Expected> expected = {
      {"warned.ld", 7, 12, "warning", "timer-delay",
       "delay 15000 is not a multiple of the cycle time (10000); it is truncated to 10000 (1 cycle)",
       {}, "TON Tshort 15000"},
      {"warned.ld", 12, 6, "warning", "duplicate-coil",
       "coil \"Yb\" is also driven in another rung; the later rung decides its value",
       {{8, 6, "first driven here"}}, "COIL Yb 0 0 0"},
      {"two words.ld", 4, 3, "error", "syntax", "SERIES is not closed before the next RUNG",
       {{8, 1, "the next RUNG starts here"}}, "  SERIES"},
  };
  return expected;
}

// The exit code is 1 because an error was found. Standard output stays empty, and every finding
// goes to standard error as a single JSON array.
TEST(DiagnosticsFormat, JsonHasOneObjectPerFindingWithEveryField) {
  const ToolRun run = RunFormat("json");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  const JsonValue document = ParseJson(run.err);
  ASSERT_EQ(document.type, JsonValue::Type::kArray);
  const std::vector<Expected>& expected = ExpectedFindings();
  // Three findings plus one object for the unreadable file, 4 in all.
  ASSERT_EQ(document.items.size(), expected.size() + 1);
  const std::vector<std::string> keys = {"file", "line", "column", "severity", "rule", "message", "notes"};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const JsonValue& found = document[i];
    // Keys() is compared as a vector, so both the set of fields and their order are held fixed.
    EXPECT_EQ(found.Keys(), keys);
    EXPECT_EQ(found["file"].text, expected[i].file);
    EXPECT_EQ(found["line"].Int(), expected[i].line);
    EXPECT_EQ(found["column"].Int(), expected[i].column);
    EXPECT_EQ(found["severity"].text, expected[i].severity);
    EXPECT_EQ(found["rule"].text, expected[i].rule);
    EXPECT_EQ(found["message"].text, expected[i].message);
    ASSERT_EQ(found["notes"].items.size(), expected[i].notes.size());
    for (size_t n = 0; n < expected[i].notes.size(); ++n) {
      const JsonValue& note = found["notes"][n];
      EXPECT_EQ(note.Keys(), (std::vector<std::string>{"line", "column", "message"}));
      EXPECT_EQ(note["line"].Int(), std::get<0>(expected[i].notes[n]));
      EXPECT_EQ(note["column"].Int(), std::get<1>(expected[i].notes[n]));
      EXPECT_EQ(note["message"].text, std::get<2>(expected[i].notes[n]));
    }
  }
  const JsonValue& problem = document[expected.size()];
  EXPECT_EQ(problem.Keys(), keys);
  EXPECT_EQ(problem["file"].text, "missing.ld");
  EXPECT_EQ(problem["line"].Int(), 0);
  EXPECT_EQ(problem["column"].Int(), 0);
  EXPECT_EQ(problem["severity"].text, "error");
  EXPECT_EQ(problem["rule"].text, "");
  // rfind with position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(problem["message"].text.rfind("cannot read missing.ld: ", 0), 0u);
  EXPECT_TRUE(problem["notes"].items.empty());
}

// Checks one SARIF location. The artifact holds only its uri. The region holds exactly startLine,
// startColumn and snippet, in that order, and the snippet's text must equal the given source line.
void ExpectLocation(const JsonValue& location, const std::string& uri, int64_t line, int64_t column,
                    const std::string& source) {
  const JsonValue& physical = location["physicalLocation"];
  EXPECT_EQ(physical["artifactLocation"].Keys(), std::vector<std::string>{"uri"});
  EXPECT_EQ(physical["artifactLocation"]["uri"].text, uri);
  const JsonValue& region = physical["region"];
  EXPECT_EQ(region.Keys(), (std::vector<std::string>{"startLine", "startColumn", "snippet"}));
  EXPECT_EQ(region["startLine"].Int(), line);
  EXPECT_EQ(region["startColumn"].Int(), column);
  EXPECT_EQ(region["snippet"]["text"].text, source);
}

// Returns the 1-based line of text without its newline, moving start past one newline per earlier
// line. LineOf(kBroken, 4) skips three newlines and returns "  SERIES". On a last line with no
// newline, find returns npos, so substr takes the rest of the text.
std::string LineOf(const std::string& text, int64_t line) {
  size_t start = 0;
  for (int64_t i = 1; i < line; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

// SARIF output is one object with a single run, and its columns count Unicode code points.
TEST(DiagnosticsFormat, SarifHasOneRunWithRulesResultsAndLocations) {
  const ToolRun run = RunFormat("sarif");
  EXPECT_EQ(run.exitCode, 1);
  const JsonValue sarif = ParseJson(run.err);
  EXPECT_EQ(sarif.Keys(), (std::vector<std::string>{"$schema", "version", "runs"}));
  EXPECT_EQ(sarif["version"].text, "2.1.0");
  EXPECT_NE(sarif["$schema"].text.find("sarif-schema-2.1.0.json"), std::string::npos);
  ASSERT_EQ(sarif["runs"].items.size(), 1u);
  const JsonValue& sarifRun = sarif["runs"][0];
  EXPECT_EQ(sarifRun.Keys(),
            (std::vector<std::string>{"tool", "invocations", "columnKind", "results"}));
  EXPECT_EQ(sarifRun["columnKind"].text, "unicodeCodePoints");

  const JsonValue& driver = sarifRun["tool"]["driver"];
  EXPECT_EQ(driver["name"].text, "korvane-compile");
  EXPECT_EQ(driver["version"].text, "1.0.0");
  // The rules the results name, once each, in the order of the rule table.
  const std::vector<std::string> ruleIds = {"syntax", "duplicate-coil", "timer-delay"};
  // The rules list holds only the three rules that results name. Each rule's texts come from the
  // same table FindRule reads, and kError maps to "error" while any other severity maps to
  // "warning".
  ASSERT_EQ(driver["rules"].items.size(), ruleIds.size());
  for (size_t i = 0; i < ruleIds.size(); ++i) {
    const JsonValue& rule = driver["rules"][i];
    const RuleInfo* info = FindRule(ruleIds[i]);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(rule.Keys(), (std::vector<std::string>{"id", "shortDescription", "fullDescription",
                                                     "help", "defaultConfiguration"}));
    EXPECT_EQ(rule["id"].text, ruleIds[i]);
    EXPECT_EQ(rule["shortDescription"]["text"].text, info->summary);
    EXPECT_EQ(rule["fullDescription"]["text"].text, info->meaning);
    EXPECT_EQ(rule["help"]["text"].text, info->remedy);
    EXPECT_EQ(rule["defaultConfiguration"]["level"].text,
              info->severity == Diagnostic::Severity::kError ? "error" : "warning");
  }

  // The unreadable file is not a result. It appears as the invocation's single error notification,
  // with missing.ld as its uri, and it marks the run as unsuccessful.
  const JsonValue& invocation = sarifRun["invocations"][0];
  EXPECT_EQ(sarifRun["invocations"].items.size(), 1u);
  EXPECT_FALSE(invocation["executionSuccessful"].boolean);
  ASSERT_EQ(invocation["toolExecutionNotifications"].items.size(), 1u);
  const JsonValue& notification = invocation["toolExecutionNotifications"][0];
  EXPECT_EQ(notification["level"].text, "error");
  EXPECT_EQ(notification["message"]["text"].text.rfind("cannot read missing.ld: ", 0), 0u);
  EXPECT_EQ(notification["locations"][0]["physicalLocation"]["artifactLocation"]["uri"].text,
            "missing.ld");

  const JsonValue& results = sarifRun["results"];
  const std::vector<Expected>& expected = ExpectedFindings();
  // That is why there are three results here, where the JSON array held four items.
  ASSERT_EQ(results.items.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const JsonValue& result = results[i];
    std::vector<std::string> keys = {"ruleId", "ruleIndex", "level", "message", "locations"};
    // relatedLocations is present only when the finding has notes; a finding without notes has no
    // empty array.
    if (!expected[i].notes.empty()) keys.push_back("relatedLocations");
    EXPECT_EQ(result.Keys(), keys);
    EXPECT_EQ(result["ruleId"].text, expected[i].rule);
    // ruleIndex must point into the driver's rules at the same id. For a syntax result that is
    // index 0, the order of ruleIds above.
    EXPECT_EQ(driver["rules"][static_cast<size_t>(result["ruleIndex"].Int())]["id"].text,
              expected[i].rule);
    EXPECT_EQ(result["level"].text, expected[i].severity);
    EXPECT_EQ(result["message"]["text"].text, expected[i].message);
    ASSERT_EQ(result["locations"].items.size(), 1u);
    // The space in the file name is percent-encoded in the URI: "two words.ld" becomes
    // "two%20words.ld".
    const std::string uri = expected[i].file == "two words.ld" ? "two%20words.ld" : expected[i].file;
    ExpectLocation(result["locations"][0], uri, expected[i].line, expected[i].column,
                   expected[i].source);
    const std::string text = expected[i].file == "warned.ld" ? kWarned : kBroken;
    for (size_t n = 0; n < expected[i].notes.size(); ++n) {
      const JsonValue& related = result["relatedLocations"][n];
      EXPECT_EQ(related["id"].Int(), static_cast<int64_t>(n));
      EXPECT_EQ(related["message"]["text"].text, std::get<2>(expected[i].notes[n]));
      ExpectLocation(related, uri, std::get<0>(expected[i].notes[n]),
                     std::get<1>(expected[i].notes[n]),
                     LineOf(text, std::get<0>(expected[i].notes[n])));
    }
  }
}

// The golden documents are read back too: each location's snippet is the input's own line,
// and each result's rule index names its rule.
TEST(DiagnosticsFormat, GoldenDocumentsPointAtTheirInputs) {
  // The golden JSON findings in motor.ld must each have a column no greater than their line's
  // length, so no column points past the end of its line.
  const JsonValue json = ParseJson(SourceFile("tests/golden/diagnostics_json/expected.err"));
  const std::string motor = SourceFile("tests/golden/diagnostics_json/input/motor.ld");
  for (const JsonValue& found : json.items) {
    if (found["file"].text != "motor.ld") continue;
    const std::string line = LineOf(motor, found["line"].Int());
    EXPECT_LE(found["column"].Int(), static_cast<int64_t>(line.size()));
  }
  const JsonValue sarif = ParseJson(SourceFile("tests/golden/diagnostics_sarif/expected.err"));
  const JsonValue& sarifRun = sarif["runs"][0];
  ASSERT_FALSE(sarifRun["results"].items.empty());
  for (const JsonValue& result : sarifRun["results"].items) {
    EXPECT_EQ(sarifRun["tool"]["driver"]["rules"][static_cast<size_t>(result["ruleIndex"].Int())]["id"].text,
              result["ruleId"].text);
    const JsonValue& physical = result["locations"][0]["physicalLocation"];
    const std::string uri = physical["artifactLocation"]["uri"].text;
    // The golden SARIF's encoded uri is mapped back to its file name before the input is read; any
    // other uri is used as it stands.
    const std::string file = uri == "old%20motor.ld" ? "old motor.ld" : uri;
    const std::string text = SourceFile("tests/golden/diagnostics_sarif/input/" + file);
    EXPECT_EQ(physical["region"]["snippet"]["text"].text,
              LineOf(text, physical["region"]["startLine"].Int()));
  }
}

// The length is given explicitly as 9 bytes. The quote, backslash and control characters must
// survive a round trip through escaping, and the invalid byte 0xFF must come back as the Unicode
// replacement character, whose UTF-8 encoding is EF BF BD.
TEST(DiagnosticsFormat, StringsAreEscapedAndValidUtf8) {
  std::string out;
  AppendJsonString(out, std::string("a\"b\\c\n\t\x01\xff", 9));
  EXPECT_EQ(ParseJson(out).text, "a\"b\\c\n\t\x01\xEF\xBF\xBD");
}

// Code-scanning services show a finding with its rule's full description and help: every
// rule has both, and a warning's help says how to silence it.
TEST(DiagnosticsFormat, EveryRuleSaysWhatItMeansAndWhatToDo) {
  // Each rule's full meaning must be longer than its summary and its remedy must not be empty. The
  // remedy names its -Wno- switch exactly when the rule is a warning, so an error's remedy never
  // offers one.
  for (const RuleInfo& info : AllRules()) {
    SCOPED_TRACE(info.name);
    EXPECT_GT(info.meaning.size(), info.summary.size());
    EXPECT_FALSE(info.remedy.empty());
    const std::string silence = "Silence with -Wno-" + std::string(info.name) + ".";
    const bool warning = info.severity == Diagnostic::Severity::kWarning;
    EXPECT_EQ(info.remedy.find(silence) != std::string_view::npos, warning) << info.remedy;
  }
}

// An absolute path is a file: URI, which a base cannot be combined with; a relative one stays
// a relative reference.
TEST(DiagnosticsFormat, SarifUrisOfAbsoluteAndRelativePaths) {
  // Both files hold the broken program, so each yields one syntax error and there are two results.
  MemoryFileSystem files;
  files.files["/abs/p q.ld"] = kBroken;
  files.files["rel/p.ld"] = kBroken;
  const ToolRun run = RunTool({"--check", "--diagnostics-format=sarif", "/abs/p q.ld", "rel/p.ld"},
                              std::move(files));
  const JsonValue sarif = ParseJson(run.err);
  const JsonValue& results = sarif["runs"][0]["results"];
  ASSERT_EQ(results.items.size(), 2u) << run.err;
  const auto uri = [&](size_t i) {
    return results[i]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"].text;
  };
  // The absolute path becomes a file URI, with an empty authority giving three slashes and its
  // space encoded. The relative path is kept as a relative reference.
  EXPECT_EQ(uri(0), "file:///abs/p%20q.ld");
  EXPECT_EQ(uri(1), "rel/p.ld");
}

}  // namespace
