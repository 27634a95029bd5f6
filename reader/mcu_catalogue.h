// The built-in catalogue of targets a 0.1 file can name on its MICRO= line: chip names and
// the pin tables that map package pins to port letters and bits. Constant data.
#pragma once
#include <cstdint>

struct McuIoPinInfoTag {
  char port;
  int32_t bit;
  int32_t pin;
};

// Only the fields the reader uses are carried; the chips' other data is not needed here.
struct McuIoInfoTag {
  const char* mcuName;
  const McuIoPinInfoTag* pinInfo;
  int32_t pinCount;
};

inline constexpr int32_t kSupportedMcuCount = 15;
extern const McuIoInfoTag SupportedMcus[kSupportedMcuCount];
