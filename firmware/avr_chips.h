// The AVR chips firmware is built for: each catalogue chip's avr-gcc name, its flash and RAM,
// and the runtime prebuilt for it when the project was built with avr-gcc.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

// A runtime built for one chip: its flash bytes (code and initial data, ending where the
// settings and the image go) and its RAM, the arena for the program's bits and variables apart.
struct PrebuiltRuntime {
  std::string_view mcu;         // "atmega8"
  std::span<const uint8_t> flash;
  uint32_t staticRam = 0;       // .data and .bss without the arena
  uint32_t arenaBytes = 0;      // room for the program's bits and variables
};

struct AvrChip {
  std::string_view catalogueName;  // the catalogue's name up to the package
  std::string_view mcu;            // avr-gcc's -mmcu name
  uint32_t flashBytes;
  uint32_t ramBytes;
};

// The chip of a catalogue entry's full name, or null for a chip that is no AVR.
const AvrChip* AvrChipNamed(std::string_view catalogueName);

// The runtime prebuilt for `mcu`, or null when the project was built without avr-gcc.
const PrebuiltRuntime* PrebuiltRuntimeFor(std::string_view mcu);
