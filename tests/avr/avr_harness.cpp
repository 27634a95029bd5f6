/*
 * Parses an Intel HEX image into flash bytes and runs it in simavr. Scans are paced by timer 1's
 * compare-A flag. A falling edge of the flag starts a scan, and the first watchdog reset after it
 * ends the scan. A rising edge closes the period: the output levels gathered by IRQ notifications
 * are recorded, and the next scan's inputs are applied. The chip must be in the flag table and the
 * image must parse before simulation starts.
 */
#include "avr_harness.h"

#include <memory>

extern "C" {
#include <simavr/avr_ioport.h>
#include <simavr/sim_avr.h>
}

namespace {

// Timer 1's flag register (data-space address) and its compare-A flag, per chip.
struct TimerFlag {
  std::string_view mcu;
  uint16_t tifr;
  uint8_t ocf1a;
};
constexpr TimerFlag kFlags[] = {
    {"atmega8", 0x58, 4},  {"atmega16", 0x58, 4}, {"atmega32", 0x58, 4},
    {"atmega64", 0x56, 4}, {"atmega128", 0x56, 4}, {"atmega162", 0x58, 6},
};
constexpr uint16_t kTccr1b = 0x4E;  // the same on every chip above

// Returns the digit's value in either case, or -1 so the caller rejects the record.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Lets unique_ptr call avr_terminate on every return path of RunOnSimulatedChip.
struct AvrDeleter {
  void operator()(avr_t* avr) const { avr_terminate(avr); }
};

// Notification callback: stores 1 for any nonzero pin value, 0 otherwise, into the byte param
// points at.
void RecordLevel(avr_irq_t*, uint32_t value, void* param) {
  *static_cast<uint8_t*>(param) = value != 0 ? 1 : 0;
}

constexpr uint16_t kWatchdogReset = 0x95A8;  // the WDR instruction

}  // namespace

bool ParseIntelHex(std::string_view hex, std::vector<uint8_t>& bytes) {
  uint32_t upper = 0;
  size_t at = 0;
  while (at < hex.size()) {
    const size_t end = hex.find('\n', at);
    std::string_view line = hex.substr(at, end == std::string_view::npos ? hex.npos : end - at);
    at = end == std::string_view::npos ? hex.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // A record is ':' then whole bytes of two digits each, so its length is odd; 11 is the
    // smallest: count, two address bytes, type and checksum.
    if (line[0] != ':' || line.size() < 11 || line.size() % 2 == 0) return false;
    std::vector<uint8_t> record;
    uint8_t sum = 0;
    for (size_t i = 1; i < line.size(); i += 2) {
      const int high = HexDigit(line[i]), low = HexDigit(line[i + 1]);
      if (high < 0 || low < 0) return false;
      record.push_back(static_cast<uint8_t>(high * 16 + low));
      sum = static_cast<uint8_t>(sum + record.back());
    }
    // All bytes, checksum included, must sum to 0 modulo 256, and the count byte must equal the
    // data length.
    if (sum != 0 || record.size() != size_t{record[0]} + 5) return false;
    const uint32_t address = upper + (uint32_t{record[1]} << 8 | record[2]);
    if (record[3] == 0x00) {
      // Gaps are filled with 0xFF; a later record may overwrite bytes an earlier one wrote.
      if (bytes.size() < address + record[0]) bytes.resize(address + record[0], 0xFF);
      std::copy(record.begin() + 4, record.end() - 1, bytes.begin() + address);
    } else if (record[3] == 0x04 && record[0] == 2) {
      // Type 04 sets the upper 16 address bits for later data records: data 00 01 makes upper
      // 0x10000.
      upper = (uint32_t{record[4]} << 8 | record[5]) << 16;
    } else if (record[3] == 0x01) {
      return true;
    } else {
      return false;
    }
  }
  return false;  // no end record
}

AvrRun RunOnSimulatedChip(std::string_view mcu, uint32_t frequency, std::string_view hex,
                          std::span<const AvrPin> inputs, std::span<const AvrPin> outputs,
                          const InputLevels& levels, uint64_t scans) {
  AvrRun run;
  const TimerFlag* flag = nullptr;
  for (const TimerFlag& row : kFlags) {
    if (row.mcu == mcu) flag = &row;
  }
  std::vector<uint8_t> flash;
  // The comma operator sets the error and returns run with no outputs.
  if (flag == nullptr) return run.error = "no timer table for " + std::string(mcu), run;
  if (!ParseIntelHex(hex, flash)) return run.error = "malformed Intel HEX", run;
  const std::string name(mcu);
  const std::unique_ptr<avr_t, AvrDeleter> avr(avr_make_mcu_by_name(name.c_str()));
  if (!avr) return run.error = "simavr has no " + name, run;
  avr_init(avr.get());
  avr->frequency = frequency;
  avr->log = 0;
  // flashend is the last byte address, so the flash holds one more byte than its value.
  if (flash.size() > avr->flashend + 1u) return run.error = "the firmware is larger than the flash", run;
  avr_loadcode(avr.get(), flash.data(), static_cast<uint32_t>(flash.size()), 0);

  const auto pinIrq = [&](const AvrPin& pin) {
    return avr_io_getirq(avr.get(), AVR_IOCTL_IOPORT_GETIRQ(pin.port), pin.bit);
  };
  // Sized once before the callbacks are registered: they hold pointers into it, which a resize
  // would invalidate.
  std::vector<uint8_t> levelsNow(outputs.size(), 0);
  for (size_t i = 0; i < outputs.size(); ++i) {
    avr_irq_t* irq = pinIrq(outputs[i]);
    if (irq == nullptr) return run.error = std::string("no port ") + outputs[i].port, run;
    avr_irq_register_notify(irq, RecordLevel, &levelsNow[i]);
  }
  // Inputs beyond the levels returned, or whose pin has no IRQ, keep their previous level.
  const auto apply = [&](uint64_t scan) {
    const std::vector<uint8_t> wanted = levels(scan);
    for (size_t i = 0; i < inputs.size() && i < wanted.size(); ++i) {
      if (avr_irq_t* irq = pinIrq(inputs[i])) avr_raise_irq(irq, wanted[i]);
    }
  };
  apply(0);
  bool flagWas = false;
  uint64_t scanStart = 0, scanEnd = 0;
  // Generous: a period of the slowest timer setting, a thousand times over.
  const uint64_t limit = avr->cycle + (scans + 2) * 65536ull * 1024ull;
  while (run.outputs.size() < scans) {
    const int state = avr_run(avr.get());
    if (state == cpu_Done || state == cpu_Crashed) return run.error = "the simulated chip stopped", run;
    if (avr->cycle > limit) return run.error = "no timer period ended", run;
    // A nonzero clock-select field in the low three bits means the firmware started timer 1; that
    // cycle also starts scan 0.
    if (run.timerStarted == 0 && (avr->data[kTccr1b] & 7) != 0) {
      run.timerStarted = scanStart = avr->cycle;
    }
    // The firmware feeds the watchdog only while it waits for the next period: the first
    // reset after a scan started marks the scan's end.
    const uint32_t pc = avr->pc;
    // The instruction at pc is read from the loaded image as a little-endian 16-bit word.
    if (scanStart != 0 && scanEnd == 0 && pc + 1 < flash.size() &&
        (flash[pc] | flash[pc + 1] << 8) == kWatchdogReset) {
      scanEnd = avr->cycle;
    }
    const bool flagNow = (avr->data[flag->tifr] >> flag->ocf1a) & 1;
    // Falling edge: the firmware cleared the flag, so a new scan starts and its end is looked for
    // anew.
    if (!flagNow && flagWas) scanStart = avr->cycle, scanEnd = 0;
    if (flagNow && !flagWas) {
      // A period ended: the scan it began with wrote its outputs; the next one reads inputs.
      if (scanEnd == 0) {
        // No watchdog reset since the scan started, so it was still running when the period ended.
        return run.error = "scan " + std::to_string(run.outputs.size()) + " overran its period", run;
      }
      run.scanCycles.push_back(scanEnd - scanStart);
      run.periodEnds.push_back(avr->cycle);
      run.outputs.push_back(levelsNow);
      // Inputs for the next scan, whose index equals the number of scans recorded so far.
      apply(run.outputs.size());
    }
    flagWas = flagNow;
  }
  return run;
}
