// The prover against the machine: hand cases a person would write, the properties file's
// errors, and the soundness check over random programs of every kind, where every proof must
// hold on long machine runs and every counterexample must replay in the simulator.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "machine/listing.h"
#include "machine/machine.h"
#include "machine/stimulus.h"
#include "prove/checker.h"
#include "prove/counterexample.h"
#include "prove/properties.h"
#include "prove/prove_run.h"
#include "sim/sim_run.h"
#include "tests/listing_source.h"
#include "tests/random_ladder.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;

// Reads a file under the source tree as raw bytes, so the text's line ends stay as stored; a file
// that cannot be opened gives an empty string.
std::string ReadSource(const std::string& relative) {
  std::ifstream file(std::string(KORVANE_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A program compiled as compiler mode compiles it, with its properties parsed.
struct Case {
  // Compiles the program text the way compiler mode does and decodes the listing, then delegates;
  // the cycle defaults to 10000, the value the hand-written programs declare.
  explicit Case(const std::string& program, const std::string& properties, int64_t cycle = 10000)
      : Case(Listing::Decode(CompilerModeListing(program)), properties, cycle) {}
  // The members are built in their declared order, listing then clock then parsed, and
  // ParseProperties reads the first two, so listing and clock must stay declared above parsed.
  Case(Listing decoded, const std::string& properties, int64_t cycle = 10000)
      : listing(std::move(decoded)),
        clock(cycle),
        parsed(ParseProperties(properties, listing, clock)) {
    // Assumption lines keep only their condition, and every other property goes to `checked` in
    // file order; the tests take `checked[0]` as the first non-assumption line.
    for (const Property& property : parsed) {
      if (property.kind == Property::Kind::kAssume) {
        assumptions.push_back(property.condition);
      } else {
        checked.push_back(property);
      }
    }
  }
  // Each checker built here gets all of the case's assumptions; by default it has a 5 second
  // timeout, no injected encoding fault and no scan bound.
  Checker MakeChecker(std::chrono::milliseconds timeout = 5000ms,
                      EncodingFault fault = EncodingFault::kNone,
                      uint64_t maxScans = UINT64_MAX) const {
    return Checker(listing, assumptions, CheckOptions{timeout, fault, maxScans});
  }

  Listing listing;
  ScanClock clock;
  std::vector<Property> parsed;
  std::vector<Expr> assumptions;
  std::vector<Property> checked;
};

// Watches one property over a run of the machine, scan by scan, as the property reads.
class Monitor {
 public:
  // Keeps a reference, so the property must outlive the monitor.
  explicit Monitor(const Property& property) : property_(property) {}
  // Whether the property is broken after this scan.
  bool Broken(const Machine& machine) {
    // Each watched name is read from the machine's state after the scan just run.
    const auto value = [&](const Watched& name) { return machine.Value(name); };
    // Every kind but `within` is judged on this scan alone: broken when its condition is false.
    if (property_.kind != Property::Kind::kWithin) return Evaluate(property_.condition, value) == 0;
    // For `within`, `waiting_` counts scans since the condition called for a response, and -1
    // means no response is awaited. The response is tested first, so a scan where both hold starts
    // no wait. With `scans` 0, a scan whose condition holds and whose response does not sets
    // `waiting_` to 0 and breaks at once. With `scans` 2, a trigger at scan 5 with no response
    // breaks at scan 7. A second trigger during a wait does not restart the count.
    if (Evaluate(property_.response, value) != 0) {
      waiting_ = -1;
    } else if (waiting_ >= 0) {
      ++waiting_;
    } else if (Evaluate(property_.condition, value) != 0) {
      waiting_ = 0;
    }
    // Equality, not at-least, so a break is reported once, at the scan the count reaches the
    // limit; later scans count past it and return false.
    return waiting_ == static_cast<int64_t>(property_.scans);
  }

 private:
  const Property& property_;
  int64_t waiting_ = -1;
};

// True when every assumption holds on the machine's current values, and so always true when there
// are none.
bool Holds(const std::vector<Expr>& assumptions, const Machine& machine) {
  for (const Expr& assumption : assumptions) {
    if (Evaluate(assumption, [&](const Watched& name) { return machine.Value(name); }) == 0) {
      return false;
    }
  }
  return true;
}

// What is wrong with `verdict` on the machine, or nothing: a counterexample must meet the
// assumptions, keep the property before its scan and break it at its scan, and its expected
// values must differ from the machine's there and keep the property.
std::string CheckCounterexample(const Case& c, const Checker& checker, const Property& property,
                                const Verdict& verdict) {
  // Replays the verdict on a fresh machine from its initial state, with a fresh monitor, so
  // nothing carries over from the checker's own run.
  Machine machine(c.listing);
  Monitor monitor(property);
  const std::vector<Watched>& inputs = checker.Inputs();
  // Scans 0 through `verdict.scan` inclusive need one input row each; a violation at scan 18 needs
  // 19 rows.
  if (verdict.inputs.size() != verdict.scan + 1) return "inputs for the wrong number of scans";
  for (uint64_t scan = 0; scan <= verdict.scan; ++scan) {
    // Each row is in the order of `checker.Inputs()` and is applied before that scan runs.
    for (size_t i = 0; i < inputs.size(); ++i) machine.SetBit(inputs[i].slot, verdict.inputs[scan][i]);
    machine.Scan();
    if (!Holds(c.assumptions, machine)) return "an assumption fails at scan " + std::to_string(scan);
    const bool broken = monitor.Broken(machine);
    // The property must hold at every earlier scan and break exactly at the verdict's scan; an
    // earlier break and a missed break are both reported.
    if (broken != (scan == verdict.scan)) {
      return (broken ? "broken early at scan " : "not broken at scan ") + std::to_string(scan);
    }
  }
  // An empty `expected` map is accepted. Otherwise, after the last scan, at least one expected
  // value must differ from the machine's value, or the replayed expectation would not fail.
  bool differs = false;
  for (const auto& [name, value] : verdict.expected) differs |= machine.Value(name) != value;
  if (!verdict.expected.empty() && !differs) return "the expectation would pass";
  // The empty string means no fault, and callers compare against "".
  return {};
}

// What is wrong with a proof of `property`: a random run of the machine that breaks it.
std::string CheckProof(const Case& c, const Checker& checker, const Property& property,
                       uint64_t seed, int runs, int scans) {
  // Seeded, so a reported run can be replayed with the same seed.
  SplitMix64 random(seed);
  const std::vector<Watched>& inputs = checker.Inputs();
  for (int run = 0; run < runs; ++run) {
    Machine machine(c.listing);
    Monitor monitor(property);
    // Every run starts with all inputs at 0.
    std::vector<uint8_t> values(inputs.size(), 0);
    for (int scan = 0; scan < scans; ++scan) {
      // Inputs hold for a while, so timers and counters get to run; assumptions over inputs
      // are met by drawing again.
      std::vector<uint8_t> next = values;
      // With no assumptions, `met` starts true and a single pass flips each input with 12% chance.
      // With assumptions, that pass flips nothing and the retry loop below picks the inputs.
      bool met = c.assumptions.empty();
      for (uint8_t& value : next) {
        if (met && random.Percent(12)) value ^= 1;
      }
      // Up to 50 candidates, each drawn fresh from the last accepted inputs: the first changes few
      // inputs, as an unassumed run would, and later ones flip half of them to escape a candidate
      // the assumptions reject.
      for (int attempt = 0; attempt < 50 && !met; ++attempt) {
        next = values;
        for (uint8_t& value : next) {
          if (random.Percent(attempt == 0 ? 12 : 50)) value ^= 1;
        }
        // The candidate runs on a copy, because assumptions are judged on the state after a scan
        // and the real machine must advance only with inputs that are accepted.
        Machine trial = machine;
        for (size_t i = 0; i < inputs.size(); ++i) trial.SetBit(inputs[i].slot, next[i]);
        trial.Scan();
        met = Holds(c.assumptions, trial);
      }
      // When no candidate meets the assumptions, the run ends quietly rather than counting as a
      // fault, since the checker only considers runs that meet them.
      if (!met) break;
      values = next;
      for (size_t i = 0; i < inputs.size(); ++i) machine.SetBit(inputs[i].slot, values[i]);
      machine.Scan();
      // The first scan that breaks the property is a fault in the proof.
      if (monitor.Broken(machine)) {
        return "proved, but run " + std::to_string(run) + " breaks it at scan " +
               std::to_string(scan);
      }
    }
  }
  return {};
}

// ---- hand cases ----

const std::string kInterlocked =
    "Korvane0.1\nCYCLE=10000\nEND\nPROGRAM\n"
    "RUNG\n    CONTACTS Xstar 0\n    CONTACTS Ydelta 1\n    COIL Ystar 0 0 0\nEND\n"
    "RUNG\n    CONTACTS Xdelta 0\n    CONTACTS Ystar 1\n    COIL Ydelta 0 0 0\nEND\n";
const std::string kNotInterlocked =
    "Korvane0.1\nCYCLE=10000\nEND\nPROGRAM\n"
    "RUNG\n    CONTACTS Xstar 0\n    COIL Ystar 0 0 0\nEND\n"
    "RUNG\n    CONTACTS Xdelta 0\n    COIL Ydelta 0 0 0\nEND\n";
const std::string kBoxCounter =
    "Korvane0.1\nCYCLE=10000\nEND\nPROGRAM\n"
    "RUNG\n    CONTACTS Xbox 0\n    CTC Cboxes 10\nEND\n";
// A lamp on after 200,000 scans of power: no bound reaches the timer's end.
const std::string kLongTimer =
    "Korvane0.1\nCYCLE=10000\nEND\nPROGRAM\n"
    "RUNG\n    CONTACTS Xgo 0\n    TON Tlong 2000000000\n    COIL Ylamp 0 0 0\nEND\n";

// A press counter that starts again at 3, by arithmetic and compares: Ylow while below 2.
const std::string kPressCycle =
    "Korvane2.0\nTARGET\nCYCLE=10000\nIO_LIST\nINPUT Xup PortD:#0\nEND\nEND\nPROGRAM\n"
    "RUNG\nCONTACTS Xup normal\nOSR\nADD Vn Vn 1\nEND\n"
    "RUNG\nGEQ Vn 3\nMOVE Vn 0\nEND\n"
    "RUNG\nLES Vn 2\nCOIL Ylow False False False\nEND\nEND\n";

struct HandCase {
  std::string what;
  std::string program;
  std::string property;
  Verdict::Kind expected;
  // Unused unless `expected` is kViolated.
  uint64_t atMost = 0;  // violated: the scan it must break at, at most
};

TEST(ProveHandCases, AnswerAsAPersonExpects) {
  const std::string starDelta = ReadSource("examples/star_delta.ld");
  const std::string sealIn = ReadSource("examples/seal_in.ld");
  const HandCase cases[] = {
      {"the star-delta interlock", kInterlocked, "never Ystar and Ydelta", Verdict::Kind::kProved},
      {"the shipped star-delta starter", starDelta, "never Ystar and Ydelta", Verdict::Kind::kProved},
      {"no interlock contacts", kNotInterlocked, "never Ystar and Ydelta", Verdict::Kind::kViolated, 0},
      {"motor off within 1 scan of stop", sealIn, "always Xstop -> within 1 scans not Ymotor",
       Verdict::Kind::kProved},
      {"start does not win over stop", sealIn, "always Xstart -> within 0 scans Ymotor",
       Verdict::Kind::kViolated, 0},
      {"the motor keeps running after start", sealIn,
       "always Ymotor -> within 2 scans Xstop or Ymotor", Verdict::Kind::kProved},
      {"a counter passing nine boxes", kBoxCounter, "never Cboxes > 9", Verdict::Kind::kViolated, 18},
      {"the counter never passes its limit", kBoxCounter, "always Cboxes >= 0 and Cboxes <= 10",
       Verdict::Kind::kProved},
      {"a long timer's count stays within its period", kLongTimer, "never Tlong > 200000",
       Verdict::Kind::kProved},
      {"a long timer's lamp needs its power", kLongTimer, "always Ylamp -> Xgo", Verdict::Kind::kProved},
      {"a long timer's lamp is not seen in a few seconds", kLongTimer, "never Ylamp",
       Verdict::Kind::kUnknown},
      {"the press counter stays within 0..2", kPressCycle, "always Vn >= 0 and Vn <= 2",
       Verdict::Kind::kProved},
      {"the lamp means a count below 2", kPressCycle, "always Ylow -> Vn < 2", Verdict::Kind::kProved},
      {"two presses put the lamp out", kPressCycle, "always Ylow", Verdict::Kind::kViolated, 4},
  };
  // Each case names itself in the trace, so a failing assertion shows which one failed.
  for (const HandCase& hand : cases) {
    SCOPED_TRACE(hand.what);
    const Case c(hand.program, hand.property);
    // Cases expected to be unknown get a short timeout so the checker gives up quickly; the rest
    // get room to finish.
    const Checker checker = c.MakeChecker(hand.expected == Verdict::Kind::kUnknown ? 1500ms : 20000ms);
    // `at(0)` throws rather than reading past the end if the property text held only assumptions.
    const Verdict verdict = checker.Check(c.checked.at(0));
    ASSERT_EQ(verdict.kind, hand.expected);
    if (verdict.kind == Verdict::Kind::kViolated) {
      // The counterexample may be shorter than the bound but never longer.
      EXPECT_LE(verdict.scan, hand.atMost);
      EXPECT_EQ(CheckCounterexample(c, checker, c.checked[0], verdict), "");
    }
    if (verdict.kind == Verdict::Kind::kProved) {
      // Seed 7, three runs of 500 scans each.
      EXPECT_EQ(CheckProof(c, checker, c.checked[0], 7, 3, 500), "");
    }
  }
}

TEST(ProveHandCases, AssumptionsNarrowTheInputs) {
  const std::string sealIn = ReadSource("examples/seal_in.ld");
  // Start alone runs the motor at once, when start and stop are never pressed together.
  const Case withAssumption(sealIn, "assume not (Xstart and Xstop)\nalways Xstart -> Ymotor");
  // With the assumption, no input row presses both buttons, so the run where stop beats start is
  // excluded.
  EXPECT_EQ(withAssumption.MakeChecker().Check(withAssumption.checked[0]).kind,
            Verdict::Kind::kProved);
  const Case without(sealIn, "always Xstart -> Ymotor");
  EXPECT_EQ(without.MakeChecker().Check(without.checked[0]).kind, Verdict::Kind::kViolated);
}

TEST(ProveHandCases, CounterexampleIsAStimulusThatBreaksAtTheScan) {
  // Ten rising edges need ten scans with the input on, each after a scan with it off, so the
  // earliest break is at scan 18.
  const Case c(kBoxCounter, "never Cboxes > 9");
  const Checker checker = c.MakeChecker(20000ms);
  const Verdict verdict = checker.Check(c.checked[0]);
  ASSERT_EQ(verdict.kind, Verdict::Kind::kViolated);
  EXPECT_EQ(verdict.scan, 18u);  // ten rising edges, one every other scan from scan 0
  // "p:1" is the label written for the property, as file and line.
  const std::string text = CounterexampleStimulus(verdict, checker.Inputs(), "p:1", "never Cboxes > 9");
  EXPECT_NE(text.find("\n18 expect Cboxes=9\n"), std::string::npos) << text;
  // The simulator replays it and fails the expectation at scan 18, not before.
  MemoryFileSystem files;
  files.files["box.ld"] = kBoxCounter;
  files.files["cex.stim"] = text;
  // Passed to the simulator, the stimulus must fail, exit 1, and report the counter one past its
  // expected value.
  const ToolRun run = RunTool({"box.ld", "cex.stim"}, std::move(files), RunSimulator);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("(scan 18), got 10"), std::string::npos) << run.err;
}

// ---- the properties file ----

TEST(ProveProperties, ReadsEveryForm) {
  // The cycle is 30000, 30 ms a scan, which sets how the 200 ms bound below becomes a count of
  // scans.
  const Case c(ReadSource("examples/star_delta.ld"),
               "# comment\n"
               "never Ystar and Ydelta   # trailing comment\n"
               "always (Xstart or not Xstop) -> Ymain -> Ymain\n"
               "assume not (Xstart and Xstop)\n"
               "always Xstop -> within 200ms not Ymain\n"
               "always CSTARTS != -3 and Tstar <= 300 or Ymain == 1\n",
               30000);
  // Six lines of text, but the comment line gives no property.
  ASSERT_EQ(c.parsed.size(), 5u);
  EXPECT_EQ(c.parsed[0].line, 2);
  EXPECT_EQ(c.parsed[0].text, "never Ystar and Ydelta");
  EXPECT_EQ(c.parsed[1].condition.kind, Expr::Kind::kImplies);
  EXPECT_EQ(c.parsed[1].condition.operands[1].kind, Expr::Kind::kImplies);  // to the right
  EXPECT_EQ(c.parsed[2].kind, Property::Kind::kAssume);
  EXPECT_EQ(c.parsed[3].kind, Property::Kind::kWithin);
  EXPECT_EQ(c.parsed[3].scans, 6u);  // 200 ms at 30 ms a scan: the responses up to 180 ms count
  // `and` binds tighter than `or`, so `or` is at the top.
  EXPECT_EQ(c.parsed[4].condition.kind, Expr::Kind::kOr);
}

TEST(ProveProperties, ReportsEveryBadLineWithItsColumn) {
  const std::string program = ReadSource("examples/star_delta.ld");
  const Listing listing = Listing::Decode(CompilerModeListing(program));
  const ScanClock clock(10000);
  // Columns are 1-based: in "never Ystr and Ydelta" the bad name starts at column 7.
  struct Bad {
    std::string line;
    int64_t column;
    std::string reason;  // a part of it
  };
  const Bad bad[] = {
      {"never Ystr and Ydelta", 7, "unknown name \"Ystr\": neither a bit nor a variable of the program (did you mean \"Ystar\"?)"},
      {"nevr Ystar", 1, "(did you mean \"never\"?)"},
      {"always Cstarts", 8, "\"Cstarts\" is a variable, not a bit; compare it (Cstarts != 0)"},
      {"always (Ystar or Ydelta", 24, "expected \")\""},
      {"always Ystar -> within soon Ymain", 24, "expected a number of scans or a time"},
      {"always Cstarts > 99999999999", 18, "is not a signed 32-bit number"},
      {"always 3", 8, "a number is not a condition"},
      {"never Ystar Ydelta", 13, "expected the end of the line, found \"Ydelta\""},
      {"never $mcr", 7, "unknown name \"$mcr\""},
      {"assume", 7, "expected a name or a number"},
      {"never " + std::string(300, '('), 6 + 201, "nesting deeper than 200 levels"},
  };
  std::string text;
  for (const Bad& line : bad) text += line.line + "\n# fine\n";
  try {
    // The parser reports every bad line in one exception instead of stopping at the first.
    ParseProperties(text, listing, clock);
    FAIL() << "no error";
  } catch (const PropertiesError& error) {
    ASSERT_EQ(error.all.size(), std::size(bad));
    for (size_t i = 0; i < std::size(bad); ++i) {
      SCOPED_TRACE(bad[i].line.substr(0, 40));
      EXPECT_EQ(error.all[i].line, static_cast<int64_t>(2 * i + 1));
      EXPECT_EQ(error.all[i].column, bad[i].column);
      EXPECT_NE(error.all[i].reason.find(bad[i].reason), std::string::npos) << error.all[i].reason;
    }
  }
}

TEST(ProveRun, AnswersAndExitCodes) {
  MemoryFileSystem files;
  files.files["sd.ld"] = kInterlocked;
  files.files["bad.ld"] = kNotInterlocked;
  files.files["p"] = "never Ystar and Ydelta\n";
  files.files["typo"] = "never Ystar and Ydeta\n";
  // Every call runs the prover on the same in-memory files.
  const auto run = [&](std::vector<std::string> args) { return RunTool(args, files, RunProver); };

  // Exit code 0 means proved, 1 means violated, and 2 means the run never reached a verdict.
  ToolRun proved = run({"sd.ld", "p"});
  EXPECT_EQ(proved.exitCode, 0) << proved.err;
  EXPECT_EQ(proved.out, "p:1: proved\n");
  ToolRun violated = run({"bad.ld", "p"});
  EXPECT_EQ(violated.exitCode, 1);
  EXPECT_EQ(violated.out, "p:1: violated at scan 0\n");
  ToolRun typo = run({"sd.ld", "typo"});
  EXPECT_EQ(typo.exitCode, 2);
  // The misspelled name starts at column 17 of "never Ystar and Ydeta".
  EXPECT_NE(typo.err.find("typo:1:17: error: unknown name \"Ydeta\""), std::string::npos) << typo.err;
  EXPECT_NE(typo.err.find("(did you mean \"Ydelta\"?)"), std::string::npos) << typo.err;
  // Each of these is rejected as usage and exits with code 2: one argument, a zero timeout, an
  // unknown option, or three arguments.
  for (const std::vector<std::string>& usage :
       {std::vector<std::string>{"sd.ld"}, {"--timeout=0", "sd.ld", "p"}, {"--frobnicate", "sd.ld", "p"},
        {"sd.ld", "p", "q"}}) {
    EXPECT_EQ(run(usage).exitCode, 2) << usage[0];
  }
  EXPECT_EQ(run({"missing.ld", "p"}).exitCode, 2);
}

// ---- soundness against the machine ----

// A random property over the program's bits and variables, as a line of a properties file.
class PropertyWriter {
 public:
  // Holds a reference to `inputs`, which must outlive the writer. Each user name that the listing
  // resolves goes to `bits_` or `variables_` by its kind; names it cannot find are skipped.
  PropertyWriter(uint64_t seed, const Listing& listing, const std::vector<Watched>& inputs)
      : random_(seed), inputs_(inputs) {
    for (const std::string_view name : listing.UserNames()) {
      const std::optional<Watched> found = listing.Find(name);
      if (!found) continue;
      (found->kind == Watched::Kind::kBit ? bits_ : variables_).push_back(std::string(name));
    }
  }
  std::string Property() {
    // 40% `always`, 30% `never`, and 30% a `within` property with a bound of 0 to 3 scans between
    // two shallow conditions.
    const uint64_t roll = random_.Below(100);
    if (roll < 40) return "always " + Condition(2);
    if (roll < 70) return "never " + Condition(2);
    return "always " + Condition(1) + " -> within " + std::to_string(random_.Below(4)) + " scans " +
           Condition(1);
  }
  // An assumption over the inputs alone, or nothing.
  std::string Assumption() {
    // Written only 25% of the time and only with at least two inputs. Both draws may pick the same
    // input, which gives "not (X and X)" and forbids that input outright.
    if (inputs_.size() < 2 || !random_.Percent(25)) return {};
    const std::string& a = inputs_[random_.Below(inputs_.size())].name;
    const std::string& b = inputs_[random_.Below(inputs_.size())].name;
    return "assume not (" + a + " and " + b + ")\n";
  }

 private:
  // An atom at depth 0 or on 35% of rolls, a negation on 15%, and otherwise a join. Every compound
  // is parenthesized, so operator precedence never changes the intended shape.
  std::string Condition(int depth) {
    const uint64_t roll = random_.Below(100);
    if (depth == 0 || roll < 35) return Atom();
    if (roll < 50) return "not (" + Condition(depth - 1) + ")";
    static constexpr const char* kJoins[] = {" and ", " or ", " -> "};
    return "(" + Condition(depth - 1) + kJoins[random_.Below(3)] + Condition(depth - 1) + ")";
  }
  std::string Atom() {
    // A comparison is chosen 40% of the time when both kinds of names exist, and always when the
    // program has no bits. The right side is another variable 20% of the time, and otherwise a
    // number from -2 to 6.
    if (!variables_.empty() && (bits_.empty() || random_.Percent(40))) {
      static constexpr const char* kComparisons[] = {" == ", " != ", " < ", " <= ", " > ", " >= "};
      const std::string& variable = variables_[random_.Below(variables_.size())];
      const std::string other = random_.Percent(20) ? variables_[random_.Below(variables_.size())]
                                                    : std::to_string(static_cast<int64_t>(random_.Below(9)) - 2);
      return variable + kComparisons[random_.Below(6)] + other;
    }
    // With neither bits nor variables, the condition is one that always holds.
    if (bits_.empty()) return "0 == 0";
    return bits_[random_.Below(bits_.size())];
  }

  SplitMix64 random_;
  const std::vector<Watched>& inputs_;
  std::vector<std::string> bits_;
  std::vector<std::string> variables_;
};

struct Tally {
  int proved = 0, violated = 0, unknown = 0;
  std::vector<std::string> faults;
};

// Checks random properties of random programs of every kind against the machine, until the
// end or the first fault when `firstFaultEnds`. Each check looks at most 25 scans deep, past
// every period of these programs' timers (a few scans).
Tally SoundnessCheck(uint64_t firstSeed, int programs, int propertiesEach, EncodingFault fault,
                     bool firstFaultEnds = false) {
  Tally tally;
  // The loop ends early only when `firstFaultEnds` is set and a fault has been recorded.
  for (int p = 0; p < programs && !(firstFaultEnds && !tally.faults.empty()); ++p) {
    const uint64_t seed = firstSeed + static_cast<uint64_t>(p);
    std::string program;
    switch (seed % 3) {
      case 0: program = RandomMachineProgram(seed, false); break;
      case 1: program = RandomMachineProgram(seed, true); break;
      default: program = RandomLadderProgram(seed, true); break;
    }
    std::string listingText;
    try {
      listingText = CompilerModeListing(program);
    } catch (const NotCompiled&) {
      continue;  // a random program with a name compiler mode refuses
    }
    const Listing listing = Listing::Decode(listingText);
    const std::vector<Watched> inputs = InputsOf(listing);
    PropertyWriter writer(seed, listing, inputs);
    for (int k = 0; k < propertiesEach; ++k) {
      // The optional assumption comes first, so the property is always `checked[0]`.
      const std::string text = writer.Assumption() + writer.Property();
      const Case c(listing, text);
      // The 25-scan bound caps the checker's depth, and `fault` injects the chosen wrong encoding
      // into its model; the machine itself stays correct.
      const Checker checker = c.MakeChecker(2000ms, fault, 25);
      const Verdict verdict = checker.Check(c.checked.at(0));
      std::string fault;
      switch (verdict.kind) {
        case Verdict::Kind::kProved:
          ++tally.proved;
          // Proofs are checked with fewer, shorter runs than the hand cases, on a seed derived
          // from the program and the property index.
          fault = CheckProof(c, checker, c.checked[0], seed * 31 + k, 2, 150);
          break;
        case Verdict::Kind::kViolated:
          ++tally.violated;
          fault = CheckCounterexample(c, checker, c.checked[0], verdict);
          break;
        // An unknown verdict claims nothing, so there is nothing to check.
        case Verdict::Kind::kUnknown: ++tally.unknown; break;
      }
      // The message holds the seed and the full property text, enough to rebuild the failing case.
      if (!fault.empty()) tally.faults.push_back("seed " + std::to_string(seed) + ": " + text + ": " + fault);
    }
  }
  return tally;
}

TEST(ProveSoundness, ProofsHoldAndCounterexamplesBreakOnTheMachine) {
  // Seeds 1 to 250 with four properties each, up to 1000 checks, fewer when compiler mode refuses
  // a program.
  const Tally tally = SoundnessCheck(1, 250, 4, EncodingFault::kNone);
  for (const std::string& fault : tally.faults) ADD_FAILURE() << fault;
  std::cout << "proved " << tally.proved << ", violated " << tally.violated << ", unknown "
            << tally.unknown << "\n";
  // Both answers are exercised, not one alone.
  EXPECT_GT(tally.proved, 100);
  EXPECT_GT(tally.violated, 100);
}

TEST(ProveSoundness, CatchesAWrongEncodingOfOneInstruction) {
  // With one comparison encoded wrongly in the checker, some proof or counterexample must disagree
  // with the machine; the search stops at the first one found.
  const Tally tally = SoundnessCheck(1, 300, 5, EncodingFault::kGreaterAsGreaterOrEqual, true);
  ASSERT_FALSE(tally.faults.empty());
  std::cout << "caught: " << tally.faults.front() << "\n";
}

}  // namespace
