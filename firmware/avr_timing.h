// How the firmware times its scans: timer 1 in clear-on-compare mode, a prescaler and a compare
// value that give exactly CYCLE= microseconds from CRYSTAL=, and a watchdog timeout above it.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

class FirmwareError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AvrTiming {
  uint8_t clockSelect = 0;  // timer 1's CS bits: 1..5 for prescalers 1, 8, 64, 256, 1024
  uint32_t prescaler = 0;
  uint32_t compare = 0;     // OCR1A: the period is prescaler * (compare + 1) clocks
  uint8_t watchdog = 0;     // avr-libc's WDTO_ value
};

// Throws FirmwareError saying what to write when the target gives no crystal or cycle, or a
// cycle the timer cannot make exactly.
AvrTiming TimingFor(int64_t crystalHz, int64_t cycleMicros);
