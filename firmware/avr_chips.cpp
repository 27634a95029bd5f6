/*
 * Looks up a catalogue chip name in a fixed AVR table by prefix, and an -mmcu name among the
 * prebuilt runtimes by equality; each returns the first match, or null when none matches.
 */
#include "firmware/avr_chips.h"

#include "firmware/prebuilt_runtimes.h"

namespace {

constexpr AvrChip kChips[] = {
    {"Atmel AVR ATmega128 ", "atmega128", 128 * 1024, 4096},
    {"Atmel AVR ATmega64 ", "atmega64", 64 * 1024, 4096},
    {"Atmel AVR ATmega162 ", "atmega162", 16 * 1024, 1024},
    {"Atmel AVR ATmega32 ", "atmega32", 32 * 1024, 2048},
    {"Atmel AVR ATmega16 ", "atmega16", 16 * 1024, 1024},
    {"Atmel AVR ATmega8 ", "atmega8", 8 * 1024, 1024},
};

}  // namespace

const AvrChip* AvrChipNamed(std::string_view catalogueName) {
  for (const AvrChip& chip : kChips) {
    // The trailing space in each table name ends the match after the number, so "ATmega16 " never
    // prefixes an ATmega162 entry.
    if (catalogueName.starts_with(chip.catalogueName)) return &chip;
  }
  return nullptr;
}

const PrebuiltRuntime* PrebuiltRuntimeFor(std::string_view mcu) {
  for (const PrebuiltRuntime& runtime : PrebuiltRuntimes()) {
    if (runtime.mcu == mcu) return &runtime;
  }
  return nullptr;
}
