// The target section and its I/O list: key lines, chip selection in the catalogue, pin
// lookups, entry lines in both layouts, parse errors, and the catalogue data itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elements/plc.h"
#include "elements/target.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "reader/mcu_selection.h"
#include "reader/mcu_catalogue.h"
#include "reader/parse_error.h"

#include "tests/test_support.h"
namespace {

// One I/O entry as its fields, for comparing whole lists at once.
struct Entry {
  // Each field is compared by the defaulted operator== below, so two lists of Entry are equal only
  // when every entry matches in kind, name, port, pin and bit, in the same order.
  std::string kind;
  std::string name;
  std::string port;
  int32_t pin;
  int32_t bit;
  bool operator==(const Entry&) const = default;
};

// GoogleTest finds this by argument-dependent lookup in the same namespace and uses it to print an
// Entry in a failed comparison, instead of dumping its bytes.
void PrintTo(const Entry& e, std::ostream* os) {
  *os << e.kind << " " << e.name << " " << e.port << " pin " << e.pin << " bit " << e.bit;
}

// Walks the list's items in their stored order and flattens each I/O element into an Entry. An
// item of any other type is reported as a test failure and left out, so the result holds only I/O
// entries. Every entry is also checked to have a size of 0.
std::vector<Entry> Entries(const ELEM_IO_LIST& list) {
  std::vector<Entry> out;
  for (const auto& item : list.items) {
    const auto* io = dynamic_cast<const ELEM_IO*>(item);
    if (io == nullptr) {
      ADD_FAILURE() << "I/O list holds a " << item->Marker();
      continue;
    }
    EXPECT_EQ(io->size, 0);
    // Marker gives the kind word that the expectations spell as "INPUT", "OUTPUT" or "RELAY".
    out.push_back({std::string(io->Marker()), io->name, io->port, io->pin, io->bit});
  }
  return out;
}

using Lines = std::vector<std::string>;
// The full catalogue name of entry 5, as FindOldMcu resolves it below.
constexpr std::string_view kAtmega8 = "Atmel AVR ATmega8 28-PDIP";

// The tests below use the members that LoadedProject brings: Load, plc, chip, console and
// ConsoleLines.
class TargetReader : public testing::Test, public LoadedProject {
 protected:
  // Dereferences the selected target without a check, so it assumes that the load before it
  // selected one.
  const ELEM_TARGET& Target() const { return *plc.SelectedTarget(); }
  std::vector<Entry> TargetEntries() const { return Entries(*plc.SelectedTarget()->io_list); }
};

TEST_F(TargetReader, ReadsKeyLinesAndMapsPinsThroughTheSelectedChip) {
  // The indented MICRO line still selects the chip, so key lines are trimmed before they are
  // matched. The COMPILED value keeps its second '=' because only the first '=' splits key from
  // value.
  const bool ok = Load(
      "Korvane0.1\n"
      "  MICRO=Atmel AVR ATmega8 28-PDIP\n"
      "CYCLE=10000\n"
      "CRYSTAL=4000000\n"
      "BAUD=2400\n"
      "COMPILED=C:\\out\\blink=1.hex\n"
      "IO LIST\n"
      "    Xbutton at 4\n"
      "    Yled at 15\n"
      "    Rflag at 1\n"
      "END\n"
      "END\n"
      "PROGRAM\n"
      "RUNG\n"
      "OPEN\n"
      "END\n");
  EXPECT_TRUE(ok);
  ASSERT_NE(plc.SelectedTarget(), nullptr);
  EXPECT_EQ(plc.Targets().Count(), 1);
  EXPECT_EQ(Target().micro, kAtmega8);
  // 5 is the index of the ATmega8 entry in the catalogue.
  EXPECT_EQ(chip, 5);
  EXPECT_EQ(Target().cycleTime, 10000);
  EXPECT_EQ(Target().mcuClock, 4000000);
  EXPECT_EQ(Target().baudRate, 2400);
  EXPECT_EQ(Target().compiled, "C:\\out\\blink=1.hex");
  // The first letter of each name gives the kind. Pins 4 and 15 go through the ATmega8 table,
  // giving PortD bit 2 and PortB bit 1. A pin with no record keeps its number and gets an empty
  // port and bit 0.
  EXPECT_EQ(TargetEntries(), (std::vector<Entry>{
                                 {"INPUT", "Xbutton", "PortD", 4, 2},
                                 {"OUTPUT", "Yled", "PortB", 15, 1},
                                 {"RELAY", "Rflag", "", 1, 0},  // pin 1 is not in the table
                             }));
  EXPECT_EQ(plc.Program().Count(), 1);
  // The last line counts the rungs of the program read after the target section.
  EXPECT_EQ(ConsoleLines(), (Lines{"PLC created", "Target created", "  1 RUNG"}));
}

struct KeyCase {
  std::string line;
  // A pointer to an int32_t member of ELEM_TARGET, so one table covers cycleTime, mcuClock and
  // baudRate and is read through ->*.
  int32_t ELEM_TARGET::*field;
  int32_t value;
};

TEST_F(TargetReader, UnsignedKeyValuesAndTheLastLineCounts) {
  // Values are read as unsigned 32-bit and stored in int32_t, so 4294967295 comes out as -1 and
  // 2147483648 as INT32_MIN. A leading blank, a tab or a plus sign is accepted.
  const KeyCase cases[] = {
      {"CYCLE= 10000", &ELEM_TARGET::cycleTime, 10000},
      {"CYCLE=+7", &ELEM_TARGET::cycleTime, 7},
      {"CYCLE=\t20000\t", &ELEM_TARGET::cycleTime, 20000},
      {"CRYSTAL=4294967295", &ELEM_TARGET::mcuClock, -1},
      {"CRYSTAL=2147483648", &ELEM_TARGET::mcuClock, INT32_MIN},
      {"BAUD=0", &ELEM_TARGET::baudRate, 0},
      {"BAUD=9600", &ELEM_TARGET::baudRate, 9600},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.line);
    LoadedProject fresh;
    // Every key is first set to 1 and the case line comes later, so the value seen shows that the
    // last line for a key wins.
    EXPECT_TRUE(fresh.Load("Korvane0.1\nCYCLE=1\nCRYSTAL=1\nBAUD=1\n" + c.line + "\nEND\n"));
    EXPECT_EQ(fresh.plc.SelectedTarget()->*c.field, c.value);
  }
}

TEST_F(TargetReader, KeyValuesAfterTheFirstEqualsSignAreKeptAsWritten) {
  // The value is taken from just after the first '=' with its blanks kept, apart from the trimming
  // of the line's end.
  EXPECT_TRUE(Load("Korvane0.1\nMICRO= Atmel AVR ATmega8 28-PDIP\nCOMPILED= a=b \nEND\n"));
  EXPECT_EQ(Target().micro, " Atmel AVR ATmega8 28-PDIP");
  EXPECT_EQ(chip, -1) << "the leading blank keeps the name from matching";
  EXPECT_EQ(Target().compiled, " a=b");  // the line was trimmed, the value is not
}

TEST_F(TargetReader, BadUnsignedValueEndsTheLoadAtItsLine) {
  // Rejected are a value above the unsigned 32-bit range, a minus sign, an empty value, trailing
  // letters, a comma, an inner blank and non-ASCII bytes.
  const std::string badLines[] = {
      "CRYSTAL=4294967296", "CYCLE=-5", "CYCLE=", "BAUD=9k6", "BAUD=1,200", "CYCLE=1 000",
      "BAUD=\xD9\xA3",
  };
  for (const std::string& bad : badLines) {
    SCOPED_TRACE(bad);
    LoadedProject fresh;
    EXPECT_FALSE(fresh.Load("Korvane0.1\n\nBAUD=2400\n" + bad + "\nMICRO=ANSI C Code\nPROGRAM\nRUNG\nEND\n"));
    // Nothing after the error is read, so no rung count is printed.
    EXPECT_EQ(fresh.ConsoleLines(), (Lines{"PLC created", "Target created", "Error near line 4"}));
    // The partly read target stays selected but never enters the list.
    ASSERT_NE(fresh.plc.SelectedTarget(), nullptr);
    // The BAUD value read before the error is kept. The MICRO line after it is never reached, so
    // micro stays empty.
    EXPECT_EQ(fresh.plc.Targets().Count(), 0);
    EXPECT_EQ(fresh.plc.SelectedTarget()->baudRate, 2400);
    EXPECT_EQ(fresh.plc.SelectedTarget()->micro, "");
    EXPECT_EQ(fresh.plc.Program().Count(), 0);
  }
}

struct SelectionCase {
  std::string name;
  int32_t index;
};

// FindOldMcu returns the last catalogue index whose name starts with the given text, or -1 if none
// does. For example, "Atmel AVR ATmega1" starts entries 0, 2 and 4 and gives 4. The empty name
// starts every entry and gives 14. Matching is case-sensitive, and a trailing or leading blank
// fails.
TEST(FindOldMcu, PicksTheLastEntryThatTheNameIsALeadingPartOf) {
  const SelectionCase cases[] = {
      {"Microchip PIC16F88", 12},
      {"Microchip PIC16F88 18-PDIP or 18-SOIC", 7},
      {"Atmel AVR ATmega1", 4},
      {"Atmel AVR ATmega16", 4},
      {"Atmel AVR ATmega128 64-TQFP", 0},
      {"Atmel AVR ATmega64", 1},
      {"Atmel AVR ATmega8 28-PDIP", 5},
      {"Microchip PIC16F877", 9},
      {"Microchip PIC16F87", 10},
      {"A", 13},
      {"M", 12},
      {"", 14},
      {"Interpretable Byte Code", 14},
      {"PIC16F877", -1},
      {"atmel AVR ATmega8 28-PDIP", -1},
      {"Atmel AVR ATmega128 64-TQFP ", -1},
      {" Atmel", -1},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE("\"" + c.name + "\"");
    EXPECT_EQ(FindOldMcu(c.name), c.index);
  }
}

// Whichever of these applies, no pin table maps the pins. Each entry keeps its pin number but gets
// an empty port and bit 0.
TEST_F(TargetReader, ChipsWithoutPinsOrNoSelectionLeavePortsEmpty) {
  const std::string chips[] = {"MICRO=", "MICRO=PIC16F877", "MICRO=ANSI C Code"};
  for (const std::string& chip : chips) {
    SCOPED_TRACE(chip);
    LoadedProject fresh;
    EXPECT_TRUE(fresh.Load("Korvane0.1\n" + chip + "\nIO LIST\nXa at 2\nYb at 10\nEND\nEND\n"));
    EXPECT_EQ(Entries(*fresh.plc.SelectedTarget()->io_list),
              (std::vector<Entry>{{"INPUT", "Xa", "", 2, 0}, {"OUTPUT", "Yb", "", 10, 0}}));
    EXPECT_EQ(fresh.ConsoleLines(), (Lines{"PLC created", "Target created", "  0 RUNG"}));
  }
}

TEST_F(TargetReader, IoListBeforeMicroUsesTheSelectionInForce) {
  // Pins are mapped as each line is read. Xa is mapped through the selection in force at the
  // start, and Xb through the ATmega8 selected by the MICRO line before it.
  EXPECT_TRUE(Load("Korvane0.1\nIO LIST\nXa at 10\nEND\nMICRO=Atmel AVR ATmega8 28-PDIP\n"
                   "IO LIST\nXb at 10\nEND\nEND\n"));
  // Entry 0 maps pin 10 to B0; the ATmega8 has no pin 10. One list takes both blocks.
  EXPECT_EQ(TargetEntries(),
            (std::vector<Entry>{{"INPUT", "Xa", "PortB", 10, 0}, {"INPUT", "Xb", "", 10, 0}}));
}

TEST_F(TargetReader, SelectionIsStateOfOneLoadOnly) {
  EXPECT_TRUE(Load("Korvane0.1\nMICRO=no such chip\nEND\n"));
  EXPECT_EQ(chip, -1);
  // A second load starts from the first catalogue entry again, whose pin 10 is B0.
  StringSink sink;
  LineWriter out(sink);
  PLC second(out);
  // The selection is held by the reader, in the mcuOldFormat0_1 field set directly further down. A
  // new reader over a new PLC therefore starts from its own default.
  LineReader sr("Korvane0.1\nIO LIST\nXa at 10\nEND\n", out);
  EXPECT_TRUE(second.LoadFromLines(sr));
  EXPECT_EQ(Entries(*second.SelectedTarget()->io_list),
            (std::vector<Entry>{{"INPUT", "Xa", "PortB", 10, 0}}));
}

struct IoLineCase {
  std::string line;
  // An empty `ignored` means the line adds no console line.
  std::vector<Entry> entries;  // what the line adds
  std::string ignored;         // the console line it gives, if any
};

// Reads one I/O list line after `header` (the target's lines before "IO LIST") in a fresh
// project and checks the entries it adds and what the console says.
void CheckIoLine(const std::string& header, const IoLineCase& c) {
  SCOPED_TRACE("line \"" + c.line + "\"");
  LoadedProject project;
  EXPECT_TRUE(project.Load("Korvane0.1\n" + header + "IO LIST\n" + c.line + "\nEND\nEND\n"));
  EXPECT_EQ(Entries(*project.plc.SelectedTarget()->io_list), c.entries);
  Lines expected{"PLC created", "Target created"};
  // The expected console is the two creation lines, then the optional ignored line, then the rung
  // count, which is 0 because no program follows.
  if (!c.ignored.empty()) expected.push_back(c.ignored);
  expected.push_back("  0 RUNG");
  EXPECT_EQ(project.ConsoleLines(), expected);
}

// A line containing " at " between single blanks is taken as an entry. The first word is the name,
// its first letter sets the kind, and the number after " at " is the pin. If the first letter is
// not X, Y or R, the line is dropped without a message. Lines without " at " are reported as
// ignored, except the empty line.
TEST_F(TargetReader, IoListLinesInTheOldLayout) {
  const IoLineCase cases[] = {
      {"Xbutton at 4", {{"INPUT", "Xbutton", "PortD", 4, 2}}, ""},
      {"Yled at 15", {{"OUTPUT", "Yled", "PortB", 15, 1}}, ""},
      {"Rflag at 1", {{"RELAY", "Rflag", "", 1, 0}}, ""},
      {"X at 28", {{"INPUT", "X", "PortC", 28, 5}}, ""},
      {"Xa pin b at 13", {{"INPUT", "Xa", "PortD", 13, 7}}, ""},  // only name and pin count
      {"Ya at\t2", {}, "Ignored : Ya at\t2"},
      {"Xa at -4", {{"INPUT", "Xa", "", -4, 0}}, ""},
      {"Xa at +4", {{"INPUT", "Xa", "PortD", 4, 2}}, ""},
      {"INPUT a at 3", {}, ""},
      {"Zfoo at 3", {}, ""},
      {"xlow at 3", {}, ""},
      {"Xa\tat 4", {}, "Ignored : Xa\tat 4"},
      {"Xa at4", {}, "Ignored : Xa at4"},
      {"io list", {}, "Ignored : io list"},
      {"PROGRAM", {}, "Ignored : PROGRAM"},
      {"", {}, ""},
  };
  for (const IoLineCase& c : cases) CheckIoLine("MICRO=Atmel AVR ATmega8 28-PDIP\n", c);
}

TEST_F(TargetReader, BadPinEndsTheLoadAndKeepsEarlierEntries) {
  // Pins are signed 32-bit here, so 2147483648 fails, unlike the unsigned key values above. Text
  // after the number fails too.
  const std::string badLines[] = {"Xfoo at three", "Xa at 4x", "Ya at 2147483648", "Rr at 5 6x",
                                  "Xa at \xD9\xA3"};
  for (const std::string& bad : badLines) {
    SCOPED_TRACE(bad);
    LoadedProject fresh;
    EXPECT_FALSE(fresh.Load("Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nIO LIST\nXok at 4\n\n" + bad +
                      "\nYlater at 15\nEND\nEND\nPROGRAM\nRUNG\nEND\n"));
    EXPECT_EQ(fresh.ConsoleLines(), (Lines{"PLC created", "Target created", "Error near line 6"}));
    EXPECT_EQ(fresh.plc.Targets().Count(), 0);
    EXPECT_EQ(Entries(*fresh.plc.SelectedTarget()->io_list),
              (std::vector<Entry>{{"INPUT", "Xok", "PortD", 4, 2}}));
    EXPECT_EQ(fresh.plc.Program().Count(), 0);
  }
}

TEST_F(TargetReader, UnrecognisedIoListHeadersAreIgnored) {
  // The list is opened by the indented "IO LIST". With no MICRO line, Xa's pin 14 maps through the
  // starting entry to PortB bit 4. After the list's END, "Yb at 15" is an ignored target line, the
  // next END closes the target section, and the RUNG block becomes the program.
  EXPECT_TRUE(Load("Korvane0.1\nIO  LIST\nio list\nIO_LIST\nIO LIST:\n  IO LIST  \nXa at 14\nEND\n"
                   "Yb at 15\nEND\nRUNG\nEND\n"));
  // Only the trimmed exact "IO LIST" opens the list; the target section reads no pin lines.
  EXPECT_EQ(TargetEntries(), (std::vector<Entry>{{"INPUT", "Xa", "PortB", 14, 4}}));
  EXPECT_EQ(ConsoleLines(),
            (Lines{"PLC created", "Target created", "Ignored : IO  LIST", "Ignored : io list",
                   "Ignored : IO_LIST", "Ignored : IO LIST:", "Ignored : Yb at 15", "  1 RUNG"}));
}

TEST_F(TargetReader, MissingEndOfTheIoListRunsIntoTheProgram) {
  const bool ok = Load(
      "Korvane0.1\n"
      "MICRO=Atmel AVR ATmega8 28-PDIP\n"
      "IO LIST\n"
      "Xa at 4\n"
      "PROGRAM\n"        // the I/O list does not stop here
      "RUNG\n"
      "CONTACTS Xa 0\n"
      "Yb at 15\n"       // still read as an I/O line
      "END\n"            // ends the I/O list
      "RUNG\n"           // back in the target section
      "OPEN\n"
      "END\n"            // ends the target section
      "RUNG\n"
      "SHORT\n"
      "END\n");
  EXPECT_TRUE(ok);
  EXPECT_EQ(TargetEntries(), (std::vector<Entry>{{"INPUT", "Xa", "PortD", 4, 2},
                                                 {"OUTPUT", "Yb", "PortB", 15, 1}}));
  EXPECT_EQ(plc.Targets().Count(), 1);
  ASSERT_EQ(plc.Program().Count(), 1);
  // Program items are rungs held as ELEM_LIST, which this cast relies on.
  const auto& rung = static_cast<const ELEM_LIST&>(*plc.Program().items[0]);
  ASSERT_EQ(rung.Count(), 1);
  // Only the rung read after the target section's END is in the program; the earlier RUNG lines
  // were ignored.
  EXPECT_EQ(rung.items[0]->Marker(), "SHORT");
  EXPECT_EQ(ConsoleLines(),
            (Lines{"PLC created", "Target created", "Ignored : PROGRAM", "Ignored : RUNG",
                   "Ignored : CONTACTS Xa 0", "Ignored : RUNG", "Ignored : OPEN", "  1 RUNG"}));
}

TEST_F(TargetReader, TargetSectionEndedByEndOrProgramReadsTheSameProgram) {
  const std::string program = "RUNG\nOPEN\nEND\nRUNG\nSHORT\nEND\n";
  // PROGRAM alone ends the target section, as END does, and PROGRAM after END is accepted too.
  const std::string endings[] = {"PROGRAM\n", "END\nPROGRAM\n", "END\n"};
  for (const std::string& ending : endings) {
    SCOPED_TRACE(ending);
    LoadedProject fresh;
    EXPECT_TRUE(fresh.Load("Korvane0.1\nMICRO=ANSI C Code\n" + ending + program));
    EXPECT_EQ(fresh.plc.Targets().Count(), 1);
    EXPECT_EQ(fresh.plc.Program().Count(), 2);
  }
}

TEST_F(TargetReader, UnknownTargetLinesAreIgnored) {
  // Keys are matched case-sensitively and need '='. RUNG is not a target line, and an entry line
  // is only read inside an I/O list. The blank line gives no message.
  EXPECT_TRUE(Load("Korvane0.1\nmicro=x\nCYCLE 10\nRUNG\nXa at 4\n\nEND\n"));
  EXPECT_EQ(Target().micro, "");
  EXPECT_EQ(TargetEntries(), std::vector<Entry>{});
  EXPECT_EQ(ConsoleLines(), (Lines{"PLC created", "Target created", "Ignored : micro=x",
                                   "Ignored : CYCLE 10", "Ignored : RUNG", "Ignored : Xa at 4",
                                   "  0 RUNG"}));
}

// Entry lines in the layout the 2.0 writer uses: "KIND name port:#bit".
TEST_F(TargetReader, IoListLinesInTheKindLayout) {
  // Words are split on single blanks: kind, name, then "port:#bit". The pin is always 0 in this
  // layout. A port word without ":#" leaves port empty and bit 0, and words after the third are
  // ignored. A tab does not split, so it stays in the name. A first word starting with INPUT still
  // gives an INPUT entry, while a lowercase kind is ignored.
  const IoLineCase cases[] = {
      {"INPUT Xa PortB:#3", {{"INPUT", "Xa", "PortB", 0, 3}}, ""},
      {"OUTPUT Yb", {{"OUTPUT", "Yb", "", 0, 0}}, ""},
      {"RELAY Rc PortC", {{"RELAY", "Rc", "", 0, 0}}, ""},
      {"INPUT", {{"INPUT", "", "", 0, 0}}, ""},
      {"INPUTS", {{"INPUT", "", "", 0, 0}}, ""},
      {"OUTPUT Yb :#7", {{"OUTPUT", "Yb", "", 0, 7}}, ""},
      {"RELAY Rc PortC:#-1", {{"RELAY", "Rc", "PortC", 0, -1}}, ""},
      {"INPUT Xa PortB:#3 extra words", {{"INPUT", "Xa", "PortB", 0, 3}}, ""},
      {"INPUT  Xa PortB:#3", {{"INPUT", "", "", 0, 0}}, ""},  // token 2 is "Xa"
      {"INPUT Xa\tPortB:#3", {{"INPUT", "Xa\tPortB:#3", "", 0, 0}}, ""},
      {"input Xa PortB:#3", {}, "Ignored : input Xa PortB:#3"},
  };
  // No MICRO line is needed because this layout looks up no pins.
  for (const IoLineCase& c : cases) CheckIoLine("", c);
}

TEST_F(TargetReader, BadBitInTheKindLayoutIsAMalformedLine) {
  // Rejected bits are non-digits, an empty bit, a second ":#", a value beyond signed 32-bit and an
  // exponent.
  const std::string badLines[] = {"INPUT Xd PortD:#x", "INPUT Xd PortD:#", "OUTPUT Y P:#2:#3",
                                  "RELAY R P:#2147483648", "INPUT Xd PortD:#1e3"};
  for (const std::string& bad : badLines) {
    SCOPED_TRACE(bad);
    // The ELEM_IO_INPUT constructor throws for every one of these, even when the line's kind word
    // is OUTPUT or RELAY.
    EXPECT_THROW(ELEM_IO_INPUT(&plc, bad), ParseError);

    LoadedProject fresh;
    EXPECT_FALSE(fresh.Load("Korvane0.1\nIO LIST\nINPUT Xok P:#1\n" + bad + "\nEND\nEND\n"));
    EXPECT_EQ(fresh.ConsoleLines(), (Lines{"PLC created", "Target created", "Error near line 4"}));
    EXPECT_EQ(Entries(*fresh.plc.SelectedTarget()->io_list),
              (std::vector<Entry>{{"INPUT", "Xok", "P", 0, 1}}));
  }
}

// The pin record a chip's table holds for a pin, found the way the reader finds it.
struct PinCase {
  int32_t index;
  int32_t pin;
  std::string port;  // empty: the pin is not in the table
  int32_t bit;
};

TEST(McuCatalogue, EntriesHaveTheirNamesAndPinCounts) {
  const struct {
    std::string_view name;
    int32_t pinCount;
  } expected[kSupportedMcuCount] = {
      {"Atmel AVR ATmega128 64-TQFP", 53},
      {"Atmel AVR ATmega64 64-TQFP", 53},
      {"Atmel AVR ATmega162 40-PDIP", 35},
      {"Atmel AVR ATmega32 40-PDIP", 32},
      {"Atmel AVR ATmega16 40-PDIP", 32},
      {"Atmel AVR ATmega8 28-PDIP", 20},
      {"Microchip PIC16F628 18-PDIP or 18-SOIC", 16},
      {"Microchip PIC16F88 18-PDIP or 18-SOIC", 16},
      {"Microchip PIC16F819 18-PDIP or 18-SOIC", 16},
      {"Microchip PIC16F877 40-PDIP", 33},
      {"Microchip PIC16F876 28-PDIP or 28-SOIC", 22},
      {"Microchip PIC16F887 40-PDIP", 33},
      {"Microchip PIC16F886 28-PDIP or 28-SOIC", 22},
      {"ANSI C Code", 0},
      {"Interpretable Byte Code", 0},
  };
  // The expected array is sized by this constant, so if the catalogue grew, the extra rows would
  // be compared against empty defaults. This check stops the test first.
  ASSERT_EQ(kSupportedMcuCount, 15);
  for (int32_t i = 0; i < kSupportedMcuCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string_view(SupportedMcus[i].mcuName), expected[i].name);
    EXPECT_EQ(SupportedMcus[i].pinCount, expected[i].pinCount);
    // A table pointer is null exactly for the entries with no pins.
    EXPECT_EQ(SupportedMcus[i].pinInfo == nullptr, expected[i].pinCount == 0);
    // Within a table every pin occurs once, and ports and bits stay in range.
    for (int32_t a = 0; a < SupportedMcus[i].pinCount; ++a) {
      const McuIoPinInfoTag& rec = SupportedMcus[i].pinInfo[a];
      EXPECT_GE(rec.port, 'A');
      EXPECT_LE(rec.port, 'G');
      EXPECT_GE(rec.bit, 0);
      EXPECT_LE(rec.bit, 7);
      for (int32_t b = a + 1; b < SupportedMcus[i].pinCount; ++b) {
        EXPECT_NE(rec.pin, SupportedMcus[i].pinInfo[b].pin) << "pin " << rec.pin;
      }
    }
  }
}

// Compares two entries record by record in order, by content rather than by pointer. Different pin
// counts make them differ at once.
bool SameRecords(int32_t a, int32_t b) {
  const McuIoInfoTag& x = SupportedMcus[a];
  const McuIoInfoTag& y = SupportedMcus[b];
  if (x.pinCount != y.pinCount) return false;
  for (int32_t i = 0; i < x.pinCount; ++i) {
    if (x.pinInfo[i].port != y.pinInfo[i].port || x.pinInfo[i].bit != y.pinInfo[i].bit ||
        x.pinInfo[i].pin != y.pinInfo[i].pin) {
      return false;
    }
  }
  return true;
}

TEST(McuCatalogue, ChipsWithOnePinoutShareTheirTable) {
  // These pairs point at one shared array. The SameRecords pairs below only need equal contents,
  // and the last two pairs differ in pin count.
  EXPECT_EQ(SupportedMcus[0].pinInfo, SupportedMcus[1].pinInfo);
  EXPECT_EQ(SupportedMcus[3].pinInfo, SupportedMcus[4].pinInfo);
  EXPECT_EQ(SupportedMcus[6].pinInfo, SupportedMcus[7].pinInfo);
  EXPECT_EQ(SupportedMcus[7].pinInfo, SupportedMcus[8].pinInfo);
  EXPECT_TRUE(SameRecords(9, 11));
  EXPECT_TRUE(SameRecords(10, 12));
  EXPECT_FALSE(SameRecords(9, 10));
  EXPECT_FALSE(SameRecords(2, 3));
}

TEST_F(TargetReader, PinsMapToPortBitsOfTheSelectedEntry) {
  const PinCase cases[] = {
      {0, 10, "PortB", 0}, {1, 10, "PortB", 0}, {0, 2, "PortE", 0},  {0, 61, "PortF", 0},
      {0, 18, "PortG", 3}, {0, 43, "PortG", 2}, {0, 1, "", 0},       {0, 20, "", 0},
      {2, 1, "PortB", 0},  {2, 29, "PortE", 2}, {2, 31, "PortE", 0}, {2, 39, "PortA", 0},
      {2, 9, "", 0},       {3, 1, "PortB", 0},  {4, 14, "PortD", 0}, {4, 40, "PortA", 0},
      {5, 2, "PortD", 0},  {5, 4, "PortD", 2},  {5, 11, "PortD", 5}, {5, 15, "PortB", 1},
      {5, 28, "PortC", 5}, {5, 1, "", 0},       {6, 1, "PortA", 2},  {7, 15, "PortA", 6},
      {8, 18, "PortA", 1}, {8, 5, "", 0},       {9, 2, "PortA", 0},  {9, 8, "PortE", 0},
      {9, 19, "PortD", 0}, {9, 40, "PortB", 7}, {11, 33, "PortB", 0}, {10, 2, "PortA", 0},
      {10, 11, "PortC", 0}, {10, 28, "PortB", 7}, {12, 21, "PortB", 0}, {13, 1, "", 0},
      {14, 10, "", 0},
  };
  // Each case bypasses Load: it sets the reader's selection to the case's entry and feeds one
  // old-layout line to a fresh list. For example, entry 5 pin 4 gives PortD bit 2. Pin 1 of entry
  // 0 has no record, and entries 13 and 14 have no table at all, so those cases give an empty
  // port.
  for (const PinCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "entry " << c.index << " pin " << c.pin);
    LineReader sr("", console);
    sr.mcuOldFormat0_1 = c.index;
    ELEM_IO_LIST list(&plc);
    list.OldFormat0_1_IO(sr, "Xp at " + std::to_string(c.pin));
    EXPECT_EQ(Entries(list), (std::vector<Entry>{{"INPUT", "Xp", c.port, c.pin, c.bit}}));
  }
}

}  // namespace
