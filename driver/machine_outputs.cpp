/*
 * Builds a compiled program's byte-code image and its AVR firmware from the listing text and the
 * PLC's selected target. MakeMachineOutputs first refuses --hex when the chip, the prebuilt
 * runtime or the timing cannot serve, before anything is decoded. It then decodes the listing once
 * and collects the target's port pins. From these it writes the image, and for firmware a second
 * image that BuildFirmware packs with the runtime. Failures from image writing, timing and
 * firmware building come back as MachineOutputError, with a message naming the option.
 */
#include "driver/machine_outputs.h"

#include <vector>

#include "elements/plc.h"
#include "elements/target.h"
#include "firmware/avr_chips.h"
#include "firmware/avr_firmware.h"
#include "firmware/avr_timing.h"
#include "image/image_writer.h"
#include "machine/listing.h"
#include "reader/mcu_catalogue.h"
#include "reader/mcu_selection.h"

namespace {

// The I/O list's entries at port bits: an input reads its pin, an output or relay drives it.
std::vector<ImagePin> PinsOf(const ELEM_TARGET* target) {
  // Empty when there is no target or no I/O list; entries without a port are skipped.
  std::vector<ImagePin> pins;
  if (target == nullptr || target->io_list == nullptr) return pins;
  for (const ELEM* item : target->io_list->items) {
    const ELEM_IO* entry = AsIoEntry(item);
    if (entry == nullptr || entry->port.empty()) continue;
    // The pin is named port, ":#" and bit: port "PB" with bit 5 gives "PB:#5". The flag is true
    // for every kind except an input.
    pins.push_back({entry->port + ":#" + std::to_string(entry->bit), entry->kind() != Kind::kInput});
  }
  return pins;
}

// The catalogue's name of the chip the target selects, or "".
std::string_view ChipName(const ELEM_TARGET* target) {
  if (target == nullptr) return {};
  // A negative index means the MICRO= name is not in the catalogue, which yields "".
  const int32_t index = FindOldMcu(target->micro);
  return index < 0 ? std::string_view() : std::string_view(SupportedMcus[index].mcuName);
}

const AvrChip& FirmwareChip(const ELEM_TARGET* target) {
  const std::string_view name = ChipName(target);
  const AvrChip* chip = AvrChipNamed(name);
  if (chip != nullptr) return *chip;
  const std::string avrs = "the AVR chips ATmega8, ATmega16, ATmega32, ATmega64, ATmega128 and ATmega162";
  // The refusals are tried in order. A Microchip part gets "not built yet". An empty name or one
  // without "AVR" gets "needs an AVR chip", quoting the name when there is one. Any other
  // AVR-named chip missing from the firmware table gets the last message.
  if (name.starts_with("Microchip ")) {
    throw MachineOutputError("--hex: no firmware is built for the " + std::string(name) +
                             " yet, only for " + avrs + "; --image works for every target");
  }
  if (name.empty() || name.find("AVR") == std::string_view::npos) {
    throw MachineOutputError("--hex needs an AVR chip on the target's MICRO= line (" + avrs + ")" +
                             (name.empty() ? "" : ", not \"" + std::string(name) + "\""));
  }
  throw MachineOutputError("--hex: no firmware is built for the " + std::string(name));
}

std::string Usage(const AvrChip& chip, const FirmwareUse& use) {
  // Totals add the runtime and the program parts; the RAM figure leaves the stack out.
  return ChipTitle(chip) + ": flash " + std::to_string(use.runtimeFlash + use.imageFlash) + " of " +
         std::to_string(use.flashBytes) + " bytes (runtime " + std::to_string(use.runtimeFlash) +
         ", program " + std::to_string(use.imageFlash) + "), RAM " +
         std::to_string(use.runtimeRam + use.programRam) + " of " + std::to_string(use.ramBytes) +
         " bytes (runtime " + std::to_string(use.runtimeRam) + ", program " +
         std::to_string(use.programRam) + ", the stack apart)";
}

}  // namespace

MachineOutputs MakeMachineOutputs(const PLC& plc, std::string_view listingText, bool image, bool hex) {
  const ELEM_TARGET* target = plc.SelectedTarget();
  MachineOutputs outputs;
  // Refusals that need no compiling come first.
  const AvrChip* chip = hex ? &FirmwareChip(target) : nullptr;
  const PrebuiltRuntime* runtime = nullptr;
  AvrTiming timing;
  if (chip != nullptr) {
    runtime = PrebuiltRuntimeFor(chip->mcu);
    // A null runtime here means none was built for this chip.
    if (runtime == nullptr) {
      throw MachineOutputError("--hex: this korvane-compile was built without avr-gcc; install "
                               "gcc-avr, avr-libc and binutils-avr (tools/install-deps.sh) and "
                               "build it again");
    }
    try {
      // The timing error is rethrown with the "--hex: " prefix so the user sees which option
      // failed.
      timing = TimingFor(target->mcuClock, target->cycleTime);
    } catch (const FirmwareError& error) {
      throw MachineOutputError(std::string("--hex: ") + error.what());
    }
  }
  const Listing listing = Listing::Decode(listingText);
  const std::vector<ImagePin> pins = PinsOf(target);
  // Cycle time is 0 when there is no target or its cycle time is not positive.
  const auto cycle = static_cast<uint32_t>(target != nullptr && target->cycleTime > 0 ? target->cycleTime : 0);
  try {
    if (image) outputs.image = WriteImage({listing, cycle, pins, true});
    if (chip != nullptr) {
      // The firmware gets an image of its own, written with the last field false, rather than the
      // --image bytes. runtime is not null here because the null case threw above.
      const Firmware firmware = BuildFirmware(*chip, *runtime, timing, WriteImage({listing, cycle, pins, false}));
      outputs.hex = firmware.hex;
      outputs.usage = Usage(*chip, firmware.use);
    }
  } catch (const ImageLimitError& error) {
    // Only MachineOutputError leaves this function, so the caller catches one type and writes
    // nothing for this input.
    throw MachineOutputError(std::string("the program is too large for an image: ") + error.what());
  } catch (const FirmwareError& error) {
    throw MachineOutputError(std::string("--hex: ") + error.what());
  }
  return outputs;
}
