// Firmware for one AVR chip: the prebuilt runtime, then the settings block the runtime reads
// (timer and watchdog), then the program's image, checked against the chip's flash and RAM.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "firmware/avr_chips.h"
#include "firmware/avr_timing.h"

struct FirmwareUse {
  uint32_t runtimeFlash = 0, imageFlash = 0, flashBytes = 0;
  uint32_t runtimeRam = 0, programRam = 0, ramBytes = 0;
};

struct Firmware {
  std::string hex;  // Intel HEX
  FirmwareUse use;
};

// Where the settings block starts: the runtime's end, rounded up to a word.
uint32_t SettingsAddress(const PrebuiltRuntime& runtime);
inline constexpr uint32_t kSettingsBytes = 8;

// Throws FirmwareError when the program does not fit the chip, saying by how much.
Firmware BuildFirmware(const AvrChip& chip, const PrebuiltRuntime& runtime,
                       const AvrTiming& timing, std::string_view image);

// "ATmega8" for atmega8: the chip as its maker writes it.
std::string ChipTitle(const AvrChip& chip);
