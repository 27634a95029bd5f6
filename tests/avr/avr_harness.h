// Runs firmware on a simulated AVR chip (simavr): input pins set before each scan, output
// pins recorded after it, the scans found by the timer period that paces them.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct AvrPin {
  char port;  // 'A'..'G'
  int bit;
};

struct AvrRun {
  std::string error;  // empty when the run went as asked
  // Per scan, the level of each output pin once the scan ended.
  std::vector<std::vector<uint8_t>> outputs;
  uint64_t timerStarted = 0;           // the clock cycle the firmware started its timer at
  std::vector<uint64_t> periodEnds;    // the cycle each timer period ended at, from the first
  // Per scan, the clock cycles from its start (the timer's flag cleared) to its last write of
  // an output port.
  std::vector<uint64_t> scanCycles;
};

// Levels of the input pins for scan `scan`, in the order of the inputs given.
using InputLevels = std::function<std::vector<uint8_t>(uint64_t scan)>;

// Runs `hex` (Intel HEX) on `mcu` ("atmega8") at `frequency` Hz for `scans` scans. A scan that
// does not write its outputs within its period is an error.
AvrRun RunOnSimulatedChip(std::string_view mcu, uint32_t frequency, std::string_view hex,
                          std::span<const AvrPin> inputs, std::span<const AvrPin> outputs,
                          const InputLevels& levels, uint64_t scans);

// The bytes of an Intel HEX text, from address 0; false for a malformed record.
bool ParseIntelHex(std::string_view hex, std::vector<uint8_t>& bytes);
