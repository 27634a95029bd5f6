// The target section of a 0.1 file: key lines, the "IO LIST" block and its entries, whose
// pin numbers become port bits through the selected catalogue entry.
#include <string>

#include "driver/plc.h"
#include "elements/target.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "reader/mcu_catalogue.h"
#include "reader/mcu_selection.h"
#include "reader/parse_error.h"
#include "reader/tokens.h"
#include "text/number.h"
#include "text/trim.h"

int32_t mcuOldFormat0_1 = 0;

void FindOldMcu(std::string_view name) {
  for (int32_t index = kSupportedMcuCount - 1; index >= 0; --index) {
    if (std::string_view(SupportedMcus[index].mcuName).starts_with(name)) {
      mcuOldFormat0_1 = index;
      return;
    }
  }
  mcuOldFormat0_1 = -1;
}

namespace {

std::string_view AfterFirstEquals(std::string_view line) {
  return line.substr(line.find('=') + 1);
}

int32_t UnsignedValue(std::string_view line) {
  const std::string_view text = AfterFirstEquals(line);
  const std::optional<int32_t> value = ParseUnsignedPattern(text);
  if (!value) throw ParseError("not an unsigned 32-bit number: " + std::string(text));
  return *value;
}

const McuIoPinInfoTag* FindPin(int32_t pin) {
  if (mcuOldFormat0_1 < 0 || mcuOldFormat0_1 >= kSupportedMcuCount) return nullptr;
  const McuIoInfoTag& mcu = SupportedMcus[mcuOldFormat0_1];
  for (int32_t i = mcu.pinCount - 1; i >= 0; --i) {
    if (mcu.pinInfo[i].pin == pin) return &mcu.pinInfo[i];
  }
  return nullptr;
}

}  // namespace

ELEM_TARGET::ELEM_TARGET(PLC* owner) : ELEM(owner), io_list(std::make_unique<ELEM_IO_LIST>(owner)) {
  if (owner != nullptr) owner->Console().Line("Target created");
}

void ELEM_TARGET::LoadFromTextStream(LineReader& sr, int32_t& LineCounter) {
  std::string_view raw;
  while (sr.ReadLine(raw)) {
    ++LineCounter;
    const std::string_view line = Trim(raw);
    if (line == "IO LIST") {
      io_list->LoadFromTextStream(sr, LineCounter);
    } else if (line.starts_with("MICRO=")) {
      micro = AfterFirstEquals(line);
      FindOldMcu(micro);
    } else if (line.starts_with("CYCLE=")) {
      cycleTime = UnsignedValue(line);
    } else if (line.starts_with("CRYSTAL=")) {
      mcuClock = UnsignedValue(line);
    } else if (line.starts_with("BAUD=")) {
      baudRate = UnsignedValue(line);
    } else if (line.starts_with("COMPILED=")) {
      compiled = AfterFirstEquals(line);
    } else if (line == "END" || line == "PROGRAM") {
      return;
    } else if (!line.empty()) {
      sr.Console().Put("Ignored : ").Put(line).EndLine();
    }
  }
}

void ELEM_IO_LIST::LoadFromTextStream(LineReader& sr, int32_t& LineCounter) {
  std::string_view raw;
  while (sr.ReadLine(raw)) {
    ++LineCounter;
    const std::string_view line = Trim(raw);
    if (line.find(" at ") != std::string_view::npos) {
      OldFormat0_1_IO(line);
    } else if (line.starts_with("INPUT")) {
      Add(std::make_unique<ELEM_IO_INPUT>(FOwner, line));
    } else if (line.starts_with("OUTPUT")) {
      Add(std::make_unique<ELEM_IO_OUTPUT>(FOwner, line));
    } else if (line.starts_with("RELAY")) {
      Add(std::make_unique<ELEM_IO_RELAY>(FOwner, line));
    } else if (line == "END") {
      return;
    } else if (!line.empty()) {
      sr.Console().Put("Ignored : ").Put(line).EndLine();
    }
  }
}

void ELEM_IO_LIST::OldFormat0_1_IO(std::string_view str) {
  std::unique_ptr<ELEM_IO> entry;
  switch (str.empty() ? '\0' : str.front()) {
    case 'X': entry = std::make_unique<ELEM_IO_INPUT>(); break;
    case 'Y': entry = std::make_unique<ELEM_IO_OUTPUT>(); break;
    case 'R': entry = std::make_unique<ELEM_IO_RELAY>(); break;
    default: return;
  }
  entry->name = str.substr(0, str.find(' '));
  const std::string_view pinText = str.substr(str.rfind(' '));
  const std::optional<int32_t> pin = ParseNumber(pinText);
  if (!pin) throw ParseError("not a pin number: " + std::string(pinText));
  entry->pin = *pin;
  if (const McuIoPinInfoTag* record = FindPin(entry->pin)) {
    entry->port = std::string("Port") + record->port;
    entry->bit = record->bit;
  }
  Add(std::move(entry));
}

// An entry line in the layout the 2.0 writer uses: "KIND name port:#bit".
ELEM_IO::ELEM_IO(PLC* owner, std::string_view line) : ELEM(owner) {
  const LineTokens t = SplitTokens(line, 3);
  if (t.count > 1) name = t.token[1];
  if (t.count < 3) return;
  const std::string_view portAndBit = t.token[2];
  const size_t mark = portAndBit.find(":#");
  if (mark == std::string_view::npos) return;
  const std::string_view bitText = portAndBit.substr(mark + 2);
  const std::optional<int32_t> value = ParseNumber(bitText);
  if (!value) throw ParseError("not a bit number: " + std::string(bitText));
  port = portAndBit.substr(0, mark);
  bit = *value;
}
