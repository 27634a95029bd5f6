// The simulation's page: the recording of a run (its change encoding, read back here by a
// decoder of the tests' own), the power it shows on every element against the ladder's own
// meaning, and the page korvane-sim writes with --html.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "diagram/layout.h"
#include "driver/compilation.h"
#include "elements/counter.h"
#include "listing_semantics.h"
#include "machine/listing_builder.h"
#include "machine/run_recording.h"
#include "sim/sim_page.h"
#include "sim/sim_run.h"

namespace {

using Kind = RunRecording::Signal::Kind;

// The values of every signal after each scan, read from a recording's change text by the
// rule its header states, written apart from the encoder.
std::vector<std::vector<int32_t>> Decode(std::string_view changes, const std::vector<Kind>& kinds,
                                         uint64_t scans) {
  std::vector<int64_t> numbers;
  while (!changes.empty()) {
    int64_t number = 0;
    const auto [end, error] = std::from_chars(changes.data(), changes.data() + changes.size(), number);
    EXPECT_EQ(error, std::errc());
    numbers.push_back(number);
    changes.remove_prefix(static_cast<size_t>(end - changes.data()));
    if (!changes.empty()) {
      EXPECT_EQ(changes.front(), ',');
      changes.remove_prefix(1);
    }
  }
  std::vector<std::vector<int32_t>> after;
  std::vector<int32_t> values(kinds.size(), 0);
  size_t at = 0;
  int64_t nextChange = numbers.empty() ? -1 : numbers[0] - 1;
  for (uint64_t scan = 0; scan < scans; ++scan) {
    if (static_cast<int64_t>(scan) == nextChange) {
      int64_t count = numbers[at + 1];
      at += 2;
      for (; count > 0; --count) {
        const auto signal = static_cast<size_t>(numbers[at++]);
        values[signal] = kinds[signal] == Kind::kVariable ? static_cast<int32_t>(numbers[at++]) : 1 - values[signal];
      }
      nextChange = at < numbers.size() ? nextChange + numbers[at] : -1;
    }
    after.push_back(values);
  }
  EXPECT_EQ(at, numbers.size()) << "changes after the last scan";
  return after;
}

std::vector<Kind> KindsOf(const RunRecording& recording) {
  std::vector<Kind> kinds;
  for (const RunRecording::Signal& signal : recording.Signals()) kinds.push_back(signal.kind);
  return kinds;
}

// A listing whose second instruction runs only while Xa is 0.
constexpr std::string_view kSkipping =
    "vmSkipIfBitSet PortD:#2 ; \nvmLoadA Vcount ; \n\n;=== Bits Table ===\n; Xa = PortD:#2\n; Xb = PortD:#3\n";

TEST(RunRecording, KeepsOnlyTheChangesOfEachScan) {
  const Listing listing = Listing::Decode(kSkipping);
  Machine machine(listing);
  RunRecording recording(machine);
  const Watched xa = *listing.FindBit("Xa");
  const Watched xb = *listing.FindBit("Xb");
  const Watched count = *listing.FindVariable("Vcount");
  EXPECT_EQ(recording.Add({Kind::kBit, xa.slot}), 0u);
  EXPECT_EQ(recording.Add({Kind::kProbe, machine.AddProbe(1, xb.slot)}), 1u);
  EXPECT_EQ(recording.Add({Kind::kVariable, count.slot}), 2u);
  EXPECT_EQ(recording.Add({Kind::kBit, xa.slot}), 0u);  // asked for twice: one signal
  struct Step {
    int xa, xb, count;
  };
  const Step steps[] = {{0, 1, 0}, {1, 1, 0}, {1, 1, 0}, {0, 1, -5}, {0, 1, 7}};
  uint64_t scan = 0;
  for (const Step& step : steps) {
    machine.SetValue(xa, step.xa);
    machine.SetValue(xb, step.xb);
    machine.SetValue(count, step.count);
    machine.Scan();
    recording.AfterScan(scan++, {});
  }
  recording.Finish(scan);
  // Scan 0: the probe sees Xb. Scan 1: Xa turns on and the probe is not reached (0).
  // Scan 2: nothing. Scan 3: both turn back and the count is set. Scan 4: the count alone.
  EXPECT_EQ(recording.Changes(), "1,1,1,1,2,0,1,2,3,0,1,2,-5,1,1,2,7");
  EXPECT_EQ(recording.Scans(), 5u);
  const std::vector<std::vector<int32_t>> expected = {
      {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, -5}, {0, 1, 7}};
  EXPECT_EQ(Decode(recording.Changes(), KindsOf(recording), 5), expected);
}

// A long run where little changes stays small: its size follows the changes, not the scans.
TEST(RunRecording, ALongQuietRunStaysSmall) {
  const Listing listing = Listing::Decode(kSkipping);
  Machine machine(listing);
  RunRecording recording(machine);
  const Watched xa = *listing.FindBit("Xa");
  recording.Add({Kind::kBit, xa.slot});
  constexpr uint64_t kScans = 1'000'000;
  for (uint64_t scan = 0; scan < kScans; ++scan) {
    if (scan == 10 || scan == 999'990) machine.SetValue(xa, scan == 10);
    machine.Scan();
    recording.AfterScan(scan, {});
  }
  recording.Finish(kScans);
  EXPECT_EQ(recording.Changes(), "11,1,0,999980,1,0");
}

// Every element of random programs of every kind: the power the page shows leaving it, probed
// in the listing the machine runs, is the power the ladder's own meaning gives it, scan by
// scan, read back from the recording's changes.
// The count variable of a counter element; empty for any other.
std::string CounterName(const ELEM& element) {
  if (element.kind() == ::Kind::kCtc) return std::string(static_cast<const ELEM_CTC&>(element).Name());
  if (element.kind() == ::Kind::kCtu || element.kind() == ::Kind::kCtd) {
    return std::string(static_cast<const ELEM_PRESET_COUNTER&>(element).Name());
  }
  return {};
}

TEST(SimPage, ThePowerShownOnEveryElementIsTheLaddersOwn) {
  for (const bool format2_0 : {false, true}) {
    for (uint64_t seed = 1; seed <= 300; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (format2_0 ? ", 2.0" : ", 0.1"));
      const std::string program = RandomMachineProgram(seed, format2_0);
      const std::string name = format2_0 ? "p.ld2" : "p.ld";
      std::unique_ptr<Compilation> compiled = Compilation::Compile(program, name);
      ASSERT_FALSE(compiled->HasError());
      // Built as the simulator builds it: from the records, each state found by its row.
      TextBlocks text;
      ListingRecorder records;
      ListingNotes notes = compiled->EmitListing(text, SimPage::kNotes, &records);
      const Listing listing = records.Finish();
      std::vector<std::optional<uint32_t>> states;
      for (const ElementCodeEnd& end : notes.elementEnds) {
        states.push_back(records.SlotOfRow(end.state->rowNumber));
      }
      SimPage page(std::move(compiled), name, std::move(text), std::move(notes), listing, states);
      Machine machine(listing);
      RunRecording recording(machine);
      page.Record(machine, recording, {});

      LoadedProject project;
      ASSERT_TRUE(LoadEither(project, program));
      LadderEvaluator ladder(project.plc.Program(), CycleOf(project));
      std::vector<std::string> inputs;
      for (const std::string& name : ladder.ContactNames()) {
        if (!ladder.CoilNames().contains(name)) inputs.push_back(name);
      }
      // What the ladder gives each element, rung by rung in the drawing's order.
      std::vector<std::vector<const ELEM*>> drawn;
      RungLayout layout;
      RungGrid grid;
      for (const ELEM* rung : project.plc.Program().items) {
        layout.Lay(static_cast<const ELEM_RUNG&>(*rung), grid);
        auto& elements = drawn.emplace_back();
        for (const GridElement& element : grid.elements) elements.push_back(element.node);
      }
      ASSERT_EQ(drawn.size(), page.RungSignals().size());

      SplitMix64 random(seed * 31);
      std::vector<bool> values(inputs.size());
      std::vector<std::vector<bool>> expected;  // per scan, every element's power in order
      std::vector<std::vector<int32_t>> counts;  // per scan, every element's count (0 if none)
      constexpr uint64_t kScans = 60;
      for (uint64_t scan = 0; scan < kScans; ++scan) {
        for (size_t i = 0; i < inputs.size(); ++i) {
          if (random.Percent(25)) values[i] = !values[i];
          machine.SetBit(listing.FindBit(inputs[i])->slot, values[i]);
          ladder.SetBit(inputs[i], values[i]);
        }
        machine.Scan();
        ladder.RunScan();
        recording.AfterScan(scan, {});
        std::vector<bool>& powers = expected.emplace_back();
        std::vector<int32_t>& shown = counts.emplace_back();
        for (const auto& rung : drawn) {
          for (const ELEM* element : rung) {
            powers.push_back(ladder.PowerLeaving(*element));
            shown.push_back(CounterName(*element).empty() ? 0 : ladder.Variable(CounterName(*element)));
          }
        }
      }
      recording.Finish(kScans);
      const std::vector<std::vector<int32_t>> after = Decode(recording.Changes(), KindsOf(recording), kScans);
      for (uint64_t scan = 0; scan < kScans; ++scan) {
        size_t index = 0;
        for (size_t r = 0; r < drawn.size(); ++r) {
          const std::vector<int32_t>& signals = page.RungSignals()[r];
          ASSERT_EQ(signals.size(), drawn[r].size() * 2);
          for (size_t e = 0; e < drawn[r].size(); ++e, ++index) {
            ASSERT_GE(signals[2 * e], 0) << "rung " << r + 1 << " element " << e << " has no probe";
            ASSERT_EQ(after[scan][static_cast<size_t>(signals[2 * e])] != 0, expected[scan][index])
                << "scan " << scan << ", rung " << r + 1 << ", element " << e << "; program:\n"
                << program;
            // A counter's box shows its count as the ladder has it after the scan.
            if (CounterName(*drawn[r][e]).empty()) continue;
            ASSERT_GE(signals[2 * e + 1], 0) << "rung " << r + 1 << " element " << e << " shows no count";
            ASSERT_EQ(after[scan][static_cast<size_t>(signals[2 * e + 1])], counts[scan][index])
                << "scan " << scan << ", rung " << r + 1 << ", element " << e << "; program:\n"
                << program;
          }
        }
      }
    }
  }
}

// The start/stop seal-in: Xstart runs the motor, which holds itself on until Xstop.
const std::string kSealIn =
    "Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nCYCLE=10000\nIO LIST\n    Xstart at 4\n"
    "    Xstop at 5\n    Ymotor at 15\nEND\nPROGRAM\nRUNG\n    PARALLEL\n        CONTACTS Xstart 0\n"
    "        CONTACTS Ymotor 0\n    END\n    CONTACTS Xstop 1\n    COIL Ymotor 0 0 0\nEND\n";

size_t Count(const std::string& text, std::string_view what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Where each section starts in a page, by id, in the order they stand.
std::vector<std::string> SectionIds(const std::string& page) {
  std::vector<std::string> ids;
  constexpr std::string_view kOpen = "<section id=\"";
  for (size_t at = page.find(kOpen); at != std::string::npos; at = page.find(kOpen, at + 1)) {
    const size_t start = at + kOpen.size();
    ids.push_back(page.substr(start, page.find('"', start) - start));
  }
  return ids;
}

TEST(ProgramPages, TheCompilerPageHoldsTheCrossReferenceAndOnlyAFinishedFile) {
  MemoryFileSystem files;
  files.files["m.ld"] = kSealIn;
  const ToolRun run = RunTool({"--html=m.html", "m.ld"}, std::move(files));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const std::string& page = run.files.files.at("m.html");
  EXPECT_EQ(SectionIds(page), (std::vector<std::string>{"target", "rungs", "xref", "listing"}));
  // Ymotor: an output at PortB:#1, declared on line 7, read on line 13 and written on 16; the
  // rung whose first element stands on line 11 holds both (the page's script makes the links of these).
  EXPECT_NE(page.find("{\"starts\":[11,1],\n\"names\":["), std::string::npos) << page;
  EXPECT_NE(page.find("\n[\"Ymotor\",1,\"PortB:#1\",7,[13],[16]]],\n\"kinds\":[\"input\",\"output\"]}"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<script src"), std::string::npos);

  // A 2.0 file: its rungs' first elements stand on lines 4 and 8, so line 8 leads to rung 2.
  MemoryFileSystem two;
  two.files["t.ld2"] =
      "Korvane2.0\nPROGRAM\n  RUNG\n    CONTACTS Xa normal\n    COIL Yb False False False\n  END\n"
      "  RUNG\n    CONTACTS Yb normal\n    COIL Yc False False False\n  END\nEND\n";
  const ToolRun run2 = RunTool({"-w", "--html=t.html", "t.ld2"}, std::move(two));
  ASSERT_EQ(run2.exitCode, 0) << run2.err;
  const std::string& page2 = run2.files.files.at("t.html");
  EXPECT_NE(page2.find("{\"starts\":[4,1,8,2],"), std::string::npos) << page2;
  EXPECT_NE(page2.find("[\"Yb\",0,\"$Bits0:#1\",0,[8],[5]]"), std::string::npos) << page2;

  // An input with an error writes no page; a page that cannot be put in place is reported,
  // and nothing of it is left.
  MemoryFileSystem broken;
  broken.files["m.ld"] = kSealIn + "RUNG\n    CONTACT Xstart 0\nEND\n";
  const ToolRun failed = RunTool({"--html=m.html", "m.ld"}, std::move(broken));
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.files.files.count("m.html"), 0u);
  MemoryFileSystem full;
  full.files["m.ld"] = kSealIn;
  full.failures["m.html"] = "No space left on device";
  const ToolRun unwritten = RunTool({"--html=m.html", "m.ld"}, std::move(full));
  EXPECT_EQ(unwritten.exitCode, 1);
  EXPECT_NE(unwritten.err.find("cannot write m.html: No space left on device"), std::string::npos) << unwritten.err;
}

ToolRun Simulate(std::vector<std::string> args, const std::string& stimulus) {
  MemoryFileSystem files;
  files.files["m.ld"] = kSealIn;
  files.files["m.stim"] = stimulus;
  return RunTool(std::move(args), std::move(files), RunSimulator);
}

// A 2.0 file keeps no pins and may leave the crystal and baud rate out: the page says so
// rather than showing 0 as if it were a setting; what the file gives stands as given.
TEST(ProgramPages, TheTargetShowsWhatTheFileDoesNotGiveAsNotGiven) {
  MemoryFileSystem files;
  files.files["t.ld2"] =
      "Korvane2.0\nTARGET_LIST\n  TARGET\n    MICRO=Atmel AVR ATmega8 28-PDIP\n    CYCLE=10000\n"
      "    CRYSTAL=0\n    BAUD=9600\n    COMPILED=\n    IO_LIST\n      INPUT Xa PortD:#2\n    END\n  END\nEND\n"
      "PROGRAM\n  RUNG\n    CONTACTS Xa normal\n    COIL Yb False False False\n  END\nEND\n";
  const ToolRun run = RunTool({"-w", "--html=t.html", "t.ld2"}, std::move(files));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string& page = run.files.files.at("t.html");
  for (const char* shown : {"<tr><th>Crystal</th><td>not given</td></tr>", "<tr><th>Baud rate</th><td>9600</td></tr>",
                            "<tr><th>Cycle time</th><td>10000 \u00B5s</td></tr>",
                            "<tr><th>Compiled file</th><td>not given</td></tr>",
                            "<tr data-name=\"Xa\"><td><code>Xa</code></td><td>INPUT</td><td>not given</td>"}) {
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
  }
  EXPECT_EQ(page.find("0 Hz"), std::string::npos);
}

TEST(ProgramPages, TheSimulatorPageHoldsTheRunBesideTheProgram) {
  const ToolRun run = Simulate({"--html", "m.html", "--watch", "Ymotor,Xstart", "m.ld", "m.stim"},
                               "2 Xstart=1\n3 Xstart=0\n3 expect Ymotor=1\n5 expect Ymotor=0\n");
  EXPECT_EQ(run.exitCode, 1);  // the second expectation fails: the motor holds itself on
  EXPECT_NE(run.err.find("m.stim:4: expected Ymotor=0 at 0.05 s (scan 5), got 1"), std::string::npos) << run.err;
  ASSERT_EQ(run.files.files.count("m.html"), 1u) << run.err;
  const std::string& page = run.files.files.at("m.html");
  EXPECT_EQ(SectionIds(page), (std::vector<std::string>{"simulation", "target", "rungs", "xref", "listing"}));
  // 5 scans after the stimulus's last line, and one second more (100 scans at 10 ms).
  EXPECT_NE(page.find("id=\"sim-slider\" aria-label=\"scan\" min=\"0\" max=\"105\""), std::string::npos);
  // The watched names in their order, each with its signal.
  const size_t motor = page.find("<tr><td><code>Ymotor</code></td><td class=\"v\" data-signal=\"");
  const size_t start = page.find("<tr><td><code>Xstart</code></td><td class=\"v\" data-signal=\"");
  EXPECT_NE(motor, std::string::npos);
  EXPECT_LT(motor, start);
  // The failed expectation, which leads to its scan.
  EXPECT_NE(page.find("<a href=\"#simulation\" data-scan=\"5\">line 4, 0.05 s (scan 5)</a>: expected "
                      "<code>Ymotor=0</code>, got 1"),
            std::string::npos);
  // The recording: 106 scans at 10000 us; the drawing's four elements each with the power
  // leaving them and their bit (all four name one).
  EXPECT_NE(page.find("<script type=\"application/json\" id=\"sim-data\">{\"scans\":106,\"cycle\":10000,"),
            std::string::npos);
  EXPECT_NE(page.find("\"rungs\":[[0,1,2,3,4,5,6,3]],"), std::string::npos) << page;
  EXPECT_EQ(Count(page, "const ladderPainter"), 1u);  // the painter, once
  EXPECT_EQ(page.find("http"), std::string::npos);

  // Expectations beyond a run cut short are counted on the page, in a sentence of the right number.
  const std::pair<const char*, const char*> cutShort[] = {
      {"9 expect Ymotor=1\n", "<p class=\"sim-failed\">1 expectation comes after the last scan and was not checked.</p>"},
      {"9 expect Ymotor=1 Xstart=0\n",
       "<p class=\"sim-failed\">2 expectations come after the last scan and were not checked.</p>"},
  };
  for (const auto& [stimulus, says] : cutShort) {
    const ToolRun cut = Simulate({"--html=m.html", "--scans", "3", "m.ld", "m.stim"}, stimulus);
    EXPECT_EQ(cut.exitCode, 1);
    ASSERT_EQ(cut.files.files.count("m.html"), 1u) << cut.err;
    EXPECT_NE(cut.files.files.at("m.html").find(says), std::string::npos) << cut.files.files.at("m.html");
  }
}

TEST(ProgramPages, TheSimulatorRefusesPagesItCannotDraw) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {{"--html", "m.html", "m.lst"}, 2, "--html draws a program, and a listing (.lst) holds none"},
      {{"--html=m.ld", "m.ld"}, 1,
       "error: m.ld: output m.ld would overwrite the input m.ld; nothing written"},
      {{"--html=./m.stim", "m.ld", "m.stim"}, 1,
       "error: m.ld: output ./m.stim would overwrite the input m.stim; nothing written"},
      {{"--vcd", "m.ld", "m.ld"}, 1, "error: m.ld: output m.ld would overwrite the input m.ld; nothing written"},
      {{"--vcd=m.html", "--html=m.html", "m.ld"}, 1,
       "error: m.ld: the waveform m.html and the page m.html are one file; nothing written"},
      {{"--html="}, 2, "--html needs a file name"},
      {{"--html=full.html", "m.ld"}, 1, "cannot write full.html: No space left on device"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.files["m.ld"] = kSealIn;
    files.files["m.stim"] = "";
    files.failures["full.html"] = "No space left on device";
    const ToolRun run = RunTool(c.args, std::move(files), RunSimulator);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.files.files.count("m.html") + run.files.files.count("full.html"), 0u) << c.says;
    EXPECT_EQ(run.files.files.at("m.ld"), kSealIn);
  }
}

}  // namespace
