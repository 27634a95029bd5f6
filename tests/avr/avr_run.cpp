// korvane-avr-run: firmware on a simulated chip from the command line, for a look by hand.
// Usage: korvane-avr-run MCU HZ FIRMWARE.hex SCANS OUTPUTS [STIMULUS]
//   OUTPUTS   the pins to record, as B1,B2
//   STIMULUS  lines "SCAN PIN=LEVEL ...", e.g. "0 D2=1": input levels from that scan on
// Prints the scans where a recorded pin changed, with the clock cycle each period ended at.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "avr_harness.h"

namespace {

bool ParsePin(const std::string& text, AvrPin& pin) {
  if (text.size() != 2 || text[0] < 'A' || text[0] > 'G' || text[1] < '0' || text[1] > '7') return false;
  pin = {text[0], text[1] - '0'};
  return true;
}

int Usage(const char* why) {
  std::fprintf(stderr, "korvane-avr-run: %s\nusage: korvane-avr-run MCU HZ FIRMWARE.hex SCANS OUTPUTS [STIMULUS]\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) return Usage("wrong number of arguments");
  std::ifstream hexFile(argv[3]);
  if (!hexFile) return Usage("cannot read the firmware");
  std::stringstream hex;
  hex << hexFile.rdbuf();
  const unsigned long frequency = std::strtoul(argv[2], nullptr, 10);
  const unsigned long long scans = std::strtoull(argv[4], nullptr, 10);
  if (frequency == 0 || scans == 0 || scans > 10'000'000) return Usage("HZ and SCANS must be positive numbers");
  std::vector<AvrPin> outputs;
  std::stringstream list(argv[5]);
  for (std::string name; std::getline(list, name, ',');) {
    AvrPin pin{};
    if (!ParsePin(name, pin)) return Usage("OUTPUTS are pins such as B1,B2");
    outputs.push_back(pin);
  }
  // Per input pin, its level from each scan a stimulus line names.
  std::vector<AvrPin> inputs;
  std::vector<std::map<unsigned long long, uint8_t>> changes;
  if (argc == 7) {
    std::ifstream stimulus(argv[6]);
    if (!stimulus) return Usage("cannot read the stimulus");
    for (std::string line; std::getline(stimulus, line);) {
      std::stringstream words(line);
      unsigned long long scan = 0;
      if (!(words >> scan)) continue;
      for (std::string set; words >> set;) {
        AvrPin pin{};
        if (set.size() != 4 || set[2] != '=' || !ParsePin(set.substr(0, 2), pin)) return Usage("a stimulus sets PIN=0 or PIN=1");
        size_t i = 0;
        while (i < inputs.size() && (inputs[i].port != pin.port || inputs[i].bit != pin.bit)) ++i;
        if (i == inputs.size()) inputs.push_back(pin), changes.emplace_back();
        changes[i][scan] = set[3] == '1';
      }
    }
  }
  const AvrRun run = RunOnSimulatedChip(argv[1], static_cast<uint32_t>(frequency), hex.str(), inputs, outputs,
      [&](uint64_t scan) {
        std::vector<uint8_t> levels;
        for (const auto& pinChanges : changes) {
          auto at = pinChanges.upper_bound(scan);
          levels.push_back(at == pinChanges.begin() ? 0 : std::prev(at)->second);
        }
        return levels;
      },
      scans);
  if (!run.error.empty()) {
    std::fprintf(stderr, "korvane-avr-run: %s\n", run.error.c_str());
    return 1;
  }
  std::printf("timer started at cycle %llu\n", static_cast<unsigned long long>(run.timerStarted));
  for (size_t scan = 0; scan < run.outputs.size(); ++scan) {
    if (scan > 0 && run.outputs[scan] == run.outputs[scan - 1]) continue;
    std::printf("scan %zu (period ends at cycle %llu, scan took %llu):", scan,
                static_cast<unsigned long long>(run.periodEnds[scan]), static_cast<unsigned long long>(run.scanCycles[scan]));
    for (size_t i = 0; i < outputs.size(); ++i) std::printf(" %c%d=%d", outputs[i].port, outputs[i].bit, run.outputs[scan][i]);
    std::printf("\n");
  }
  return 0;
}
