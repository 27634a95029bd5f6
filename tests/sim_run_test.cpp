// korvane-sim's run on files in memory: usage errors give 2, bad inputs 1, and a program
// without CYCLE= runs at the cycle its timers were compiled for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/fd_input.h"
#include "driver/run.h"
#include "sim/sim_run.h"
#include "test_support.h"

namespace {

// A program with a TON of 30000 and no CYCLE= line; its first line "Korvane0.1\n" is exactly 11
// characters, which the substr(11) below relies on to put a CYCLE= line straight after it.
const std::string kTimer =
    "Korvane0.1\n"
    "PROGRAM\n"
    "RUNG\n"
    "    CONTACTS Xa 0\n"
    "    TON Tdelay 30000\n"
    "    COIL Ya 0 0 0\n"
    "END\n";

// Hands RunSimulator to RunTool with the arguments and in-memory files; the tests read only the
// exit code, standard output and standard error of the result.
ToolRun Simulate(std::vector<std::string> args, MemoryFileSystem files) {
  return RunTool(std::move(args), std::move(files), RunSimulator);
}

// Every run sees timer.ld and s.stim; the stimulus is empty unless given, so a run that names
// s.stim without one has nothing to set or expect.
MemoryFileSystem Files(std::string stimulus = "") {
  MemoryFileSystem files;
  files.files["timer.ld"] = kTimer;
  files.files["s.stim"] = std::move(stimulus);
  return files;
}

TEST(SimRun, UsageErrorsGiveTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  // Each reason is only a part of standard error, checked by find, so the whole message may say
  // more; every case must exit with 2. 18446744073709551616 is 2^64, one past the largest
  // uint64_t, and 99999999999999 min is about 6×10^21 us, far past 2^62.
  const Case cases[] = {
      {{}, "no program given"},
      {{"--frob", "timer.ld"}, "unknown option --frob"},
      {{"timer.ld", "s.stim", "third"}, "at most one stimulus file"},
      {{"--scans", "x", "timer.ld"}, "--scans needs a number of scans"},
      {{"--cycle", "0", "timer.ld"}, "--cycle needs a positive number"},
      {{"--trace", "some", "timer.ld"}, "--trace takes all or changes"},
      {{"timer.ld", "--watch"}, "option --watch needs an argument"},
      {{"--watch", "Nothing", "timer.ld"}, "unknown name \"Nothing\""},
      {{"--for", "1d", "timer.ld"},
       "--for takes a time with its unit (us, ms, s, min, h): \"1d\" is not a time (such as"},
      {{"--for", "0", "timer.ld"}, "--for takes a time with its unit (us, ms, s, min, h): \"0\" is"},
      {{"--for", "99999999999999999999ms", "timer.ld"}, "is too long a time: at most 2^62"},
      {{"--for", "99999999999999min", "timer.ld"}, "is too long a time: at most 2^62"},
      {{"--watchdog", "0", "timer.ld"}, "--watchdog needs a positive number of instructions"},
      {{"--watchdog=-5", "timer.ld"}, "--watchdog needs a positive number of instructions"},
      {{"--watchdog", "18446744073709551616", "timer.ld"}, "--watchdog needs a positive"},
  };
  // A fresh Files() for each case, so no run sees files left by another.
  for (const Case& c : cases) {
    const ToolRun run = Simulate(c.args, Files());
    EXPECT_EQ(run.exitCode, 2) << c.reason;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
}

TEST(SimRun, MissingFilesAndALoopingListingGiveOne) {
  // absent.ld is not among the files, so the run fails to read it and gives 1, not the 2 of a
  // usage error.
  EXPECT_EQ(Simulate({"absent.ld"}, Files()).exitCode, 1);
  MemoryFileSystem files = Files();
  // A listing whose one instruction jumps to its own label, with a bits table header so it reads
  // as a listing; a single scan never ends.
  files.files["loop.lst"] = "Again: vmGoto Again ; \n\n;=== Bits Table ===\n";
  const ToolRun run = Simulate({"--scans", "1", "loop.lst"}, std::move(files));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("the code loops"), std::string::npos) << run.err;
}

// Without CYCLE= compiler mode divides delays by 10000: 30000 is 3 scans, and the scans are
// 10 ms apart unless --cycle says otherwise, which is then noted; a program's own CYCLE=
// wins over --cycle.
TEST(SimRun, AProgramWithoutCycleRunsAtTheCompilersDivisor) {
  // Stimulus lines come out of scan order on purpose: Xa=1 at scan 0, then Ya=1 expected at scan 3
  // and Ya=0 at scan 2, since 30000 / 10000 is 3 scans of delay.
  const ToolRun run = Simulate({"--scans", "5", "--watch", "Ya", "timer.ld", "s.stim"},
                               Files("0 Xa=1\n3 expect Ya=1\n2 expect Ya=0\n"));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The watch row of scan 3: its number, 3 × 10 ms = 0.03s, and Ya=1, with the exact spacing of
  // the table.
  EXPECT_NE(run.out.find("     3     0.03s  1"), std::string::npos) << run.out;
  const ToolRun faster = Simulate({"--cycle", "1000", "--scans", "1", "timer.ld"}, Files());
  EXPECT_NE(faster.err.find("gives no CYCLE=; its timers count scans of 10000 us"),
            std::string::npos)
      << faster.err;

  MemoryFileSystem withCycle = Files();
  // Drops the 11 characters of "Korvane0.1\n" so CYCLE=5000 follows the header and the rest of
  // kTimer is kept.
  withCycle.files["timer.ld"] = "Korvane0.1\nCYCLE=5000\n" + kTimer.substr(11);
  const ToolRun overridden = Simulate(
      {"--cycle", "1000", "--scans", "2", "--trace", "all", "timer.ld"}, std::move(withCycle));
  EXPECT_NE(overridden.err.find("gives CYCLE=5000; --cycle 1000 is not used"),
            std::string::npos)
      << overridden.err;
  // A traced time of 0.005s shows scans are 5000 us apart, the program's CYCLE=, not the 1000 us
  // of --cycle.
  EXPECT_NE(overridden.out.find("0.005s"), std::string::npos) << overridden.out;
}

// "-" is standard input, for the program or the stimulus (not both), as for korvane-compile;
// messages name it <stdin>.
TEST(SimRun, StandardInputIsDash) {
  struct Case {
    std::vector<std::string> args;
    std::string in;
    int exitCode;
    std::string err;  // a part of standard error; empty: nothing at all
  } cases[] = {
      {{"--scans", "4", "-", "s.stim"}, kTimer, 0, ""},
      {{"--scans", "4", "timer.ld", "-"}, "0 Xa=1\n3 expect Ya=1\n", 0, ""},
      {{"--scans", "4", "timer.ld", "-"}, "0 Xa=1\n1 expect Ya=1\n", 1, "<stdin>:2: "},
      {{"-"}, "Korvane0.1\nPROGRAM\nRUNG\nCONTACT Xa 0\nEND\n", 1, "<stdin>:4:1: error: "},
      {{"-", "-"}, kTimer, 2, "can give the program or the stimulus, not both"},
  };
  // Calls RunSimulator with its own RunEnvironment rather than through Simulate, so each case can
  // supply standard input; the files still hold a stimulus that reaches Ya=1 at scan 3.
  for (const Case& c : cases) {
    MemoryFileSystem files = Files("0 Xa=1\n3 expect Ya=1\n");
    StringSink out, err;
    StringInput in(c.in);
    RunEnvironment env{files, out, err, in};
    SCOPED_TRACE(c.in);
    EXPECT_EQ(RunSimulator(c.args, env), c.exitCode) << err.text;
    if (c.err.empty()) {
      EXPECT_EQ(err.text, "");
    } else {
      EXPECT_NE(err.text.find(c.err), std::string::npos) << err.text;
    }
  }
}

// The program's warnings are the compiler's, and the same options choose them.
TEST(SimRun, WarningOptionsAsTheCompilerTakesThem) {
  // Two rungs that both use timer Tt, which the compiler warns about as a duplicate timer; exit
  // codes and standard error then depend only on the warning options.
  const std::string twoTimers =
      "Korvane0.1\nPROGRAM\nRUNG\nCONTACTS Xa 0\nTON Tt 20000\nEND\n"
      "RUNG\nCONTACTS Xb 0\nTON Tt 20000\nEND\n";
  struct Case {
    std::vector<std::string> options;
    int exitCode;
    std::string err;  // a part of standard error; empty: nothing at all
  } cases[] = {
      {{}, 0, "warning: timer \"Tt\" is also used by another element"},
      {{"-w"}, 0, ""},
      {{"-Wno-duplicate-timer"}, 0, ""},
      {{"-Werror"}, 1, "[-Werror=duplicate-timer]"},
      {{"-w", "-Werror"}, 0, ""},
      {{"-Wno-duplicate-timer", "-Wall"}, 0, "[-Wduplicate-timer]"},
      {{"-Wno-duplicate-timers"}, 2, "(did you mean -Wno-duplicate-timer?)"},
  };
  // -w wins over -Werror, so a silenced warning fails nothing; -Wall after -Wno-duplicate-timer
  // turns the warning back on; a misspelt option is a usage error with a hint.
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.files["t.ld"] = twoTimers;
    std::vector<std::string> args = c.options;
    // Options go first, so args[0] names the case in the trace, or is "--scans" when there are
    // none.
    args.insert(args.end(), {"--scans", "1", "t.ld"});
    const ToolRun run = Simulate(args, std::move(files));
    SCOPED_TRACE(args[0]);
    EXPECT_EQ(run.exitCode, c.exitCode);
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
  }
}

}  // namespace
