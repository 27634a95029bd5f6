/*
 * Lays out one chip's flash: the runtime's bytes, padding to an even address, an eight-byte
 * settings block, then the program image, all turned into Intel HEX. Before building anything, it
 * totals the flash and the RAM the result needs and throws FirmwareError when either exceeds what
 * the chip or the runtime's arena allows. On success the returned FirmwareUse carries those totals
 * beside the HEX text.
 */
#include "firmware/avr_firmware.h"

#include <vector>

#include "firmware/intel_hex.h"
#include "runtime/korvane_runtime.h"

namespace {

uint32_t Get16(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
}

}  // namespace

// Relies on every mcu beginning with the six letters "atmega", so "atmega162" gives "ATmega162".
std::string ChipTitle(const AvrChip& chip) { return "ATmega" + std::string(chip.mcu.substr(6)); }

// Rounds the runtime's length up to even, as avr_main.c does with __data_load_end, so both sides
// find the same address: 5001 bytes put the settings at 5002, while 5000 keeps 5000.
uint32_t SettingsAddress(const PrebuiltRuntime& runtime) {
  return (static_cast<uint32_t>(runtime.flash.size()) + 1) & ~1u;
}

Firmware BuildFirmware(const AvrChip& chip, const PrebuiltRuntime& runtime,
                       const AvrTiming& timing, std::string_view image) {
  Firmware firmware;
  FirmwareUse& use = firmware.use;
  // The runtime's share includes the settings block, since that block sits between the runtime and
  // the image.
  use.runtimeFlash = SettingsAddress(runtime) + kSettingsBytes;
  use.imageFlash = static_cast<uint32_t>(image.size());
  use.flashBytes = chip.flashBytes;
  use.runtimeRam = runtime.staticRam;
  // The image's 16-bit header fields at bytes 14 and 16 are the arguments krt_memory_needed turns
  // into the bytes the program needs.
  use.programRam = krt_memory_needed(static_cast<uint16_t>(Get16(image, 14)),
                                     static_cast<uint16_t>(Get16(image, 16)));
  use.ramBytes = chip.ramBytes;
  // Summed in 64 bits so that a huge image cannot wrap around and slip past the check.
  const uint64_t flash = uint64_t{use.runtimeFlash} + use.imageFlash;
  if (flash > chip.flashBytes) {
    throw FirmwareError("the firmware needs " + std::to_string(flash) + " bytes of flash, " +
                        std::to_string(flash - chip.flashBytes) + " more than the " +
                        ChipTitle(chip) + "'s " + std::to_string(chip.flashBytes) +
                        " (runtime " + std::to_string(use.runtimeFlash) + ", program " +
                        std::to_string(use.imageFlash) + ")");
  }
  // Compared with the runtime's arena rather than the chip's RAM, because the runtime's own data
  // and stack take the rest.
  if (use.programRam > runtime.arenaBytes) {
    throw FirmwareError("the program's bits and variables need " + std::to_string(use.programRam) +
                        " bytes of RAM, " + std::to_string(use.programRam - runtime.arenaBytes) +
                        " more than the " + std::to_string(runtime.arenaBytes) + " the " +
                        ChipTitle(chip) + "'s " + std::to_string(chip.ramBytes) +
                        " bytes leave beside the runtime and its stack");
  }
  std::vector<uint8_t> bytes(runtime.flash.begin(), runtime.flash.end());
  // A 0xFF pad byte, the value of erased flash, fills the gap when the runtime's length is odd.
  bytes.resize(SettingsAddress(runtime), 0xFF);
  // main checks 'K' 'S' at the settings address, then reads clock select, watchdog and the
  // little-endian compare value; the two zero bytes finish the block, so the image begins at
  // settings + 8.
  const uint8_t settings[kSettingsBytes] = {
      'K', 'S', timing.clockSelect, timing.watchdog,
      static_cast<uint8_t>(timing.compare), static_cast<uint8_t>(timing.compare >> 8), 0, 0};
  bytes.insert(bytes.end(), std::begin(settings), std::end(settings));
  bytes.insert(bytes.end(), image.begin(), image.end());
  firmware.hex = IntelHex(bytes);
  return firmware;
}
