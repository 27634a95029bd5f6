// The command line of korvane-sim: the program, the stimulus, how long to run, what to show.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SimOptions {
  std::string program;
  std::optional<std::string> stimulus;
  std::optional<uint64_t> scans;            // --scans N
  std::optional<std::string> duration;      // --for DURATION, read once the cycle is known
  std::optional<int32_t> cycle;             // --cycle US
  std::optional<uint64_t> watchdog;         // --watchdog N
  std::vector<std::string> watch;           // --watch NAME,...
  std::optional<std::string> vcd;           // --vcd FILE
  std::optional<std::string> html;          // --html FILE
  bool everyScan = false;                   // --trace all
  std::optional<int> serve;                 // --serve[=PORT]: 0 for a free port
  std::string listen;                       // --listen ADDR (with --serve)
  // -w, -Werror, -Wall, -WNAME and -Wno-NAME, as given: for the compile of the program,
  // which takes them as korvane-compile does.
  std::vector<std::string> warningOptions;
  bool help = false;
  bool version = false;
};

// The options, or nothing with `usageError` set.
std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args,
                                          std::string& usageError);

extern const char* const kSimHelpText;
