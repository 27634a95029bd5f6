// The target section of a 0.1 file: key lines, the "IO LIST" block and its entries, whose
// pin numbers become port bits through the selected catalogue entry.
#include <string>

#include "elements/plc.h"
#include "elements/target.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "reader/mcu_catalogue.h"
#include "reader/mcu_selection.h"
#include "reader/parse_error.h"
#include "reader/recovery.h"
#include "reader/tokens.h"
#include "text/number.h"
#include "text/spelling.h"
#include "text/trim.h"

// Scans from the last catalogue entry down, so when several chip names start with `name` the
// highest index wins. An empty name is a prefix of every chip name, so it selects the last entry.
int32_t FindOldMcu(std::string_view name) {
  for (int32_t index = kSupportedMcuCount - 1; index >= 0; --index) {
    if (std::string_view(SupportedMcus[index].mcuName).starts_with(name)) return index;
  }
  return -1;
}

namespace {

// Only blanks and tabs are removed from either end, so " 12\t" becomes "12" while any other
// character stays part of the pin text.
std::string_view StripBlanksAndTabs(std::string_view text) {
  const auto blankOrTab = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blankOrTab(text.front())) text.remove_prefix(1);
  while (!text.empty() && blankOrTab(text.back())) text.remove_suffix(1);
  return text;
}

// The pin text must begin with a digit or a sign, whatever else ParseNumber would accept.
bool IsAsciiDigitOrSign(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }

// Only the first '=' counts: "COMPILED=a=b" gives "a=b". With no '=' at all, npos + 1 wraps to 0
// and the whole line is returned.
std::string_view AfterFirstEquals(std::string_view line) {
  return line.substr(line.find('=') + 1);
}

// The ParseError points at the value text and names the key before the '=', so "BAUD=fast" reports
// that BAUD must be an unsigned 32-bit number.
int32_t UnsignedValue(std::string_view line) {
  const std::string_view text = AfterFirstEquals(line);
  const std::optional<int32_t> value = ParseUnsignedPattern(text);
  if (!value) {
    const std::string_view key = line.substr(0, line.find('='));
    throw ParseError(std::string(key) + " must be an unsigned 32-bit number, found " + Quoted(text),
                     text);
  }
  return *value;
}

// A negative index (an unknown chip) or one past the catalogue gives null before any table is
// read. The table is searched from its end, so a pin listed twice resolves to its later record.
const McuIoPinInfoTag* FindPin(int32_t selected, int32_t pin) {
  if (selected < 0 || selected >= kSupportedMcuCount) return nullptr;
  const McuIoInfoTag& mcu = SupportedMcus[selected];
  for (int32_t i = mcu.pinCount - 1; i >= 0; --i) {
    if (mcu.pinInfo[i].pin == pin) return &mcu.pinInfo[i];
  }
  return nullptr;
}

// END is the only keyword offered as a hint for an unknown line in the I/O list.
constexpr std::string_view kIoListKeywords[] = {"END"};

}  // namespace

ELEM_TARGET::ELEM_TARGET(PLC* owner) : ELEM(owner), io_list(owner->Make<ELEM_IO_LIST>(owner)) {
  if (owner != nullptr) owner->Console().Line("Target created");
}

namespace {

// The hint candidates for the target section. Only the keys ending in '=' can be picked by
// ReportNearKey.
constexpr std::string_view kTargetKeywords[] = {"IO LIST", "MICRO=",  "CYCLE=",  "CRYSTAL=",
                                                "BAUD=",   "COMPILED=", "END",   "PROGRAM"};

// With near misses reported: a line of the target section that is almost one of its key lines, reported
// as an error, since the value it holds is lost.
bool ReportNearKey(LineReader& sr, std::string_view line) {
  if (!sr.rules.reportNearMisses) return false;
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  // Only the text up to and including the first '=' is compared. "CYCEL=10000" gives the key
  // "CYCEL=", which is reported as meaning "CYCLE="; its value is not read.
  const std::string_view key = line.substr(0, equals + 1);
  const std::string_view closest = ClosestSpelling(key, kTargetKeywords);
  // A line whose key is closest to "END", "IO LIST" or "PROGRAM" is not taken here.
  if (closest.empty() || !closest.ends_with('=')) return false;
  sr.Report(Diagnostic::Severity::kError, rule::kSyntax, line,
            "unknown line " + Quoted(line) + " (did you mean " + Quoted(closest) + "?)");
  return true;
}

}  // namespace

// Returns at END, at PROGRAM, or once an I/O list has been cut short by PROGRAM. In every case the
// loader then runs the program reader.
void ELEM_TARGET::LoadFromTextStream(LineReader& sr) {
  std::string_view raw;
  while (sr.ReadLine(raw)) {
    const std::string_view line = Trim(raw);
    if (line == "IO LIST" || ReportNearMiss(sr, line, "IO LIST")) {
      sr.OpenedBlock("IO LIST", line);
      io_list->LoadFromTextStream(sr);
      // The I/O list stopped at a PROGRAM line. Clearing the flag and returning counts that line
      // as read, so the program reader starts after it.
      if (sr.programPending) {
        sr.programPending = false;
        return;
      }
    } else if (line == "END" || line == "PROGRAM" || ReportNearMiss(sr, line, "PROGRAM") ||
               ReportNearMiss(sr, line, "END")) {
      return;
    } else if (!line.empty()) {
      // A malformed value is reported and reading goes on when the rules recover. Otherwise the
      // ParseError reaches the loader and ends the load.
      ReadRecovering(sr, [&] { ReadKeyLine(sr, line); });
    }
  }
  // The file ended before PROGRAM: an I/O list without its END is one the file cut short.
  if (sr.HasOpenBlocks()) sr.ReportUnclosed("IO LIST");
}

// Keys are matched by exact, case-sensitive prefix. An old-format entry uses whichever chip is
// selected when that entry is read, so only I/O lines after MICRO= get ports.
void ELEM_TARGET::ReadKeyLine(LineReader& sr, std::string_view line) {
  if (line.starts_with("MICRO=")) {
    const std::string_view name = AfterFirstEquals(line);
    micro = name;
    sr.mcuOldFormat0_1 = FindOldMcu(name);
    // An unknown chip leaves the index at -1. Entries then keep their pin number with no port or
    // bit.
    if (sr.mcuOldFormat0_1 < 0) {
      sr.Report(Diagnostic::Severity::kWarning, rule::kUnknownChip, name,
                "unknown chip " + Quoted(name) + " (see --list-chips)");
    }
  } else if (line.starts_with("CYCLE=")) {
    cycleTime = UnsignedValue(line);
  } else if (line.starts_with("CRYSTAL=")) {
    mcuClock = UnsignedValue(line);
  } else if (line.starts_with("BAUD=")) {
    baudRate = UnsignedValue(line);
  } else if (line.starts_with("COMPILED=")) {
    compiled = AfterFirstEquals(line);
  } else if (!ReportNearKey(sr, line)) {
    sr.Ignored(line, kTargetKeywords);
  }
}

// Ends at END or its near miss, or at PROGRAM when open blocks are tracked. At the end of the file
// it just returns, and the target reader reports the unclosed list.
void ELEM_IO_LIST::LoadFromTextStream(LineReader& sr) {
  std::string_view raw;
  while (sr.ReadLine(raw)) {
    const std::string_view line = Trim(raw);
    if (line == "END" || ReportNearMiss(sr, line, "END")) {
      sr.ClosedBlock(line);
      return;
    }
    if (sr.rules.trackOpenBlocks && line == "PROGRAM") {
      sr.ReportNotClosedBefore(line, 0, "PROGRAM");
      sr.programPending = true;
      return;
    }
    ReadRecovering(sr, [&] { ReadEntryLine(sr, line); });
  }
}

void ELEM_IO_LIST::ReadEntryLine(LineReader& sr, std::string_view line) {
  // The old layout is tested first, so any line containing " at ", such as "Xstart at 12", is read
  // as a 0.1 entry.
  if (line.find(" at ") != std::string_view::npos) {
    OldFormat0_1_IO(sr, line);
  } else if (line.starts_with("INPUT")) {
    AddEntry(sr, FOwner->Make<ELEM_IO_INPUT>(FOwner, line), line);
  } else if (line.starts_with("OUTPUT")) {
    AddEntry(sr, FOwner->Make<ELEM_IO_OUTPUT>(FOwner, line), line);
  } else if (line.starts_with("RELAY")) {
    AddEntry(sr, FOwner->Make<ELEM_IO_RELAY>(FOwner, line), line);
  } else if (!line.empty()) {
    sr.Ignored(line, std::span<const std::string_view>(kIoListKeywords));
  }
}

void ELEM_IO_LIST::WarnIfNameTaken(LineReader& sr, const ELEM_IO& entry, std::string_view line) {
  // Names are told apart by their interned symbol. A repeated name is warned about, but the entry
  // is still added.
  if (sr.ioNamesSeen.insert(entry.symbol).second) return;
  sr.Report(Diagnostic::Severity::kWarning, rule::kDuplicateIoName, line,
            "I/O name " + Quoted(entry.name) + " is given twice; the first entry is used");
}

void ELEM_IO_LIST::AddEntry(LineReader& sr, std::unique_ptr<ELEM_IO> entry, std::string_view line) {
  entry->sourceLine = static_cast<int32_t>(sr.LineNumber());
  entry->sourceColumn = static_cast<int32_t>(sr.ColumnOf(line));
  WarnIfNameTaken(sr, *entry, line);
  Add(std::move(entry));
}

void ELEM_IO_LIST::OldFormat0_1_IO(LineReader& sr, std::string_view str) {
  std::unique_ptr<ELEM_IO> entry;
  switch (str.empty() ? '\0' : str.front()) {
    case 'X': entry = FOwner->Make<ELEM_IO_INPUT>(); break;
    case 'Y': entry = FOwner->Make<ELEM_IO_OUTPUT>(); break;
    case 'R': entry = FOwner->Make<ELEM_IO_RELAY>(); break;
    default:
      sr.Unrecognised(str);  // the kind comes from the first letter: X, Y or R
      return;
  }
  // The name runs to the first blank and the pin starts at the last one. For "Xstart at 12" that
  // gives the name "Xstart" and the pin text "12".
  entry->name = str.substr(0, str.find(' '));
  entry->sourceLine = static_cast<int32_t>(sr.LineNumber());
  entry->sourceColumn = static_cast<int32_t>(sr.ColumnOf(str));
  entry->symbol = &FOwner->Names().Intern(entry->name);
  // Only blanks and tabs may stand around the pin number.
  const std::string_view pinText = StripBlanksAndTabs(str.substr(str.rfind(' ')));
  const std::optional<int32_t> pin = ParseNumber(pinText);
  // The emptiness test comes before front(), which would be invalid on an empty view.
  if (!pin || pinText.empty() || !IsAsciiDigitOrSign(pinText.front())) {
    throw ParseError("pin number expected, found " + Quoted(pinText), pinText);
  }
  entry->pin = *pin;
  // When the pin is found, its port letter becomes a port name, so 'B' gives "PortB". The warning
  // is given only for a known chip that has a pin table.
  if (const McuIoPinInfoTag* record = FindPin(sr.mcuOldFormat0_1, entry->pin)) {
    entry->port = std::string("Port") + record->port;
    entry->bit = record->bit;
  } else if (sr.mcuOldFormat0_1 >= 0 && SupportedMcus[sr.mcuOldFormat0_1].pinCount > 0) {
    sr.Report(Diagnostic::Severity::kWarning, rule::kUnknownPin, pinText,
              "pin " + std::to_string(*pin) + " does not exist on " +
                  SupportedMcus[sr.mcuOldFormat0_1].mcuName);
  }
  // Pins are collected for the whole load, so the same pin in two entries is warned about once the
  // second is read.
  if (!sr.ioPinsSeen.insert(*pin).second) {
    sr.Report(Diagnostic::Severity::kWarning, rule::kDuplicatePin, pinText,
              "pin " + std::to_string(*pin) + " is given twice in the I/O list");
  }
  AddEntry(sr, std::move(entry), str);
}

// An entry line in the layout the 2.0 writer uses: "KIND name port:#bit".
ELEM_IO::ELEM_IO(PLC* owner, std::string_view line) : ELEM(owner) {
  // For "INPUT Xstart PortB:#3" the tokens give the name "Xstart", the port "PortB" and the bit 3.
  // The port is set only after the bit parses, so a bad bit leaves both port and bit unchanged.
  const LineTokens t = SplitTokens(line, 3);
  if (t.count > 1) name = t.token[1];
  symbol = &owner->Names().Intern(name);
  if (t.count < 3) return;
  const std::string_view portAndBit = t.token[2];
  const size_t mark = portAndBit.find(":#");
  if (mark == std::string_view::npos) return;
  const std::string_view bitText = portAndBit.substr(mark + 2);
  const std::optional<int32_t> value = ParseNumber(bitText);
  if (!value) throw ParseError("bit number expected, found " + Quoted(bitText), bitText);
  port = portAndBit.substr(0, mark);
  bit = *value;
}
