// The one compile every run makes: what it finds is what korvane-compile reports, and the
// listing it emits is the listing korvane-compile prints, whatever is noted on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/compilation.h"
#include "elements/lists.h"
#include "elements/plc.h"
#include "machine/listing.h"
#include "machine/listing_builder.h"
#include "random_ladder.h"
#include "tests/test_support.h"

namespace {

// The programs compared: the examples, and random ones of both formats.
std::vector<std::string> Programs() {
  std::vector<std::string> programs = {SourceFile("examples/blink.ld"),
                                       SourceFile("examples/seal_in.ld"),
                                       SourceFile("examples/star_delta.ld")};
  for (uint64_t seed = 1; seed <= 40; ++seed) programs.push_back(RandomMachineProgram(seed, seed % 2 == 0));
  return programs;
}

std::string Emitted(const std::string& program, CompileOptions options, ListingNotesWanted wanted,
                    bool releaseFindings) {
  const std::unique_ptr<Compilation> compiled = Compilation::Compile(program, "p.ld", options);
  EXPECT_TRUE(compiled->Read());
  EXPECT_FALSE(compiled->HasError());
  if (releaseFindings) compiled->ReleaseFindings();
  StringSink listing;
  EXPECT_TRUE(compiled->EmitListing(listing, wanted).written);
  return listing.text;
}

TEST(Compilation, EmitsTheListingTheToolPrints) {
  const ListingNotesWanted everything{.rungSpans = true, .elementEnds = true, .crossReference = true};
  for (const std::string& program : Programs()) {
    for (const bool legacy : {false, true}) {
      MemoryFileSystem files;
      files.files["p.ld"] = program;
      std::vector<std::string> args = {"p.ld"};
      if (legacy) args.insert(args.begin(), "--legacy-parallel");
      const ToolRun tool = RunTool(args, files);
      ASSERT_EQ(tool.exitCode, 0) << tool.err;
      const CompileOptions options{.parallelAsOr = !legacy};
      EXPECT_EQ(Emitted(program, options, {}, false), tool.out) << program;
      EXPECT_EQ(Emitted(program, options, everything, false), tool.out) << "with every note\n" << program;
      EXPECT_EQ(Emitted(program, options, {}, true), tool.out) << "findings released\n" << program;
    }
  }
}

// Each rung's span starts at that rung's first line, in order, and the element ends name
// bits of the listing's table at lines inside the code.
TEST(Compilation, NotesWhereEachRungAndElementIs) {
  for (const std::string& program : Programs()) {
    const std::unique_ptr<Compilation> compiled = Compilation::Compile(program, "p.ld");
    size_t rungs = 0;
    for (const ELEM* item : compiled->Plc().Program().items) rungs += AsRung(item) != nullptr;
    StringSink text;
    ListingRecorder records;
    const ListingNotes notes = compiled->EmitListing(
        text, {.rungSpans = true, .elementEnds = true, .crossReference = true}, &records);
    ASSERT_TRUE(records.Finish() == Listing::Decode(text.text));
    const std::string& listing = text.text;
    ASSERT_EQ(notes.rungSpans.start.size(), rungs);
    uint64_t previous = 0;
    for (const uint64_t start : notes.rungSpans.start) {
      ASSERT_GE(start, previous);
      // At a line's start, or after the labels that stay open for the rung's first line.
      const size_t lineStart = start == 0 ? 0 : listing.rfind('\n', start - 1) + 1;
      const std::string before = listing.substr(lineStart, start - lineStart);
      ASSERT_TRUE(before.empty() || before.ends_with(": ")) << "a span starts inside a line";
      previous = start;
    }
    ASSERT_GE(notes.rungSpans.end, previous);
    ASSERT_LT(notes.rungSpans.end, listing.size());
    // The same places as lines: the line holding the offset, or the next one when the offset
    // is inside a line (a rung's code after a label left open).
    const auto lineAt = [&](uint64_t offset) {
      const auto at = listing.begin() + static_cast<std::ptrdiff_t>(offset);
      const bool inside = offset > 0 && listing[offset - 1] != '\n';
      return std::count(listing.begin(), at, '\n') + 1 + (inside ? 1 : 0);
    };
    ASSERT_EQ(notes.rungSpans.startLine.size(), rungs);
    for (size_t i = 0; i < rungs; ++i) {
      EXPECT_EQ(notes.rungSpans.startLine[i], lineAt(notes.rungSpans.start[i])) << "rung " << i + 1;
    }
    EXPECT_EQ(notes.rungSpans.endLine, lineAt(notes.rungSpans.end));
    // After the last rung's code: an empty line and the bits table, no instruction.
    size_t line = notes.rungSpans.end;
    while (line < listing.size()) {
      const size_t next = listing.find('\n', line) + 1;
      EXPECT_TRUE(listing[line] == '\n' || listing[line] == ';')
          << "code after the last rung's end: " << listing.substr(line, next - line);
      line = next;
    }
    const Listing decoded = Listing::Decode(listing);
    const int64_t codeLines = std::count(listing.begin(), listing.begin() + notes.rungSpans.end, '\n');
    EXPECT_FALSE(notes.elementEnds.empty() && rungs > 0);
    for (const ElementCodeEnd& end : notes.elementEnds) {
      const std::string_view state = end.state->Spelling();
      const std::optional<Watched> found = decoded.FindBit(state);
      ASSERT_TRUE(found.has_value()) << state;
      // The machine built from the records finds the state by its row, as the text by its name.
      EXPECT_EQ(records.SlotOfRow(end.state->rowNumber), found->slot) << state;
      EXPECT_GE(end.nextLine, 1);
      EXPECT_LE(end.nextLine, codeLines + 1);
    }
    EXPECT_FALSE(notes.crossReference.entries.empty() && rungs > 0);
  }
}

// What the compile finds is what the tool reports: an error stops both, and the cycle is
// the file's own.
TEST(Compilation, FindsWhatTheToolReports) {
  struct Case {
    std::string name;
    std::string program;
    bool error;
    int32_t givenCycle;
  };
  const std::string header = "Korvane0.1\nTARGET\n    CYCLE=20000\nEND\nPROGRAM\n";
  const Case cases[] = {
      {"blink", SourceFile("examples/blink.ld"), false, 10000},
      {"own cycle", header + "RUNG\n    CONTACTS Xa 0\n    COIL Yb 0 0 0\nEND\n", false, 20000},
      {"no target", "Korvane0.1\nPROGRAM\nRUNG\n    CONTACTS Xa 0\n    COIL Yb 0 0 0\nEND\n", false, 0},
      {"a warning", "Korvane0.1\nPROGRAM\nRUNG\n    CONTACTS Xa 0\n    COIL Yb 0 0 0\nEND\n"
                    "RUNG\n    CONTACTS Yb 0\n    COIL Yb 0 0 0\nEND\n", false, 0},
      {"unknown element", "Korvane0.1\nPROGRAM\nRUNG\n   BOGUS\nEND\n", true, 0},
      {"a reserved name", "Korvane0.1\nPROGRAM\nRUNG\n    CONTACTS $mcr 0\n    COIL Yb 0 0 0\nEND\n",
       true, 0},
      {"empty", "", true, 0},
      {"unclosed block", "Korvane0.1\nPROGRAM\nRUNG\n  PARALLEL\n", true, 0},
      {"a malformed 2.0 address", "Korvane2.0\n\nTARGET\n\tIO_LIST\n\t\tINPUT Xa Port\n\tEND\nEND\n",
       true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<Compilation> compiled = Compilation::Compile(c.program, "p.ld");
    EXPECT_TRUE(compiled->Read());
    EXPECT_EQ(compiled->HasError(), c.error);
    EXPECT_EQ(compiled->GivenCycleTime(), c.givenCycle);
    MemoryFileSystem files;
    files.files["p.ld"] = c.program;
    const ToolRun tool = RunTool({"p.ld"}, files);
    EXPECT_EQ(tool.exitCode, c.error ? 1 : 0) << tool.err;
    // Every finding, in the order the tool prints them.
    size_t at = 0;
    for (const Diagnostic& found : compiled->Diagnostics()) {
      at = tool.err.find(found.reason, at);
      ASSERT_NE(at, std::string::npos) << found.reason << "\nnot in:\n" << tool.err;
    }
    EXPECT_EQ(compiled->Diagnostics().empty(), tool.err.empty()) << tool.err;
  }
}

}  // namespace
