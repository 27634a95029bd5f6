// Text from input files never reaches a terminal with its control characters: every text
// output escapes them the same way, and the JSON formats keep JSON's own escapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/sim_run.h"
#include "tests/test_support.h"
#include "text/printable.h"

namespace {

TEST(Printable, ControlsEscapedEverythingElseKept) {
  struct Case {
    std::string text, printed;
  } cases[] = {
      {"Xstart", "Xstart"},
      {"X\x1b]0;owned\x07", "X\\x1b]0;owned\\x07"},
      {"a\rb", "a\\x0db"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"del\x7f", "del\\x7f"},
      {"tab\tkept", "tab\tkept"},
      {"csi \xC2\x9B" "31m", "csi \\u009b31m"},  // U+009B, the one-character CSI
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
      {"\xEF\xBF\xBD kept", "\xEF\xBF\xBD kept"},
      {"caf\xC3\xA9 \xE6\xBC\xA2", "caf\xC3\xA9 \xE6\xBC\xA2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Printable(c.text), c.printed) << c.printed;
}

// The eight-bytes-at-a-time test against one byte at a time: every byte at the edges of
// printable ASCII, at every place of texts longer and shorter than a word.
TEST(Printable, PlainAsciiFoundByWordsAsByBytes) {
  const unsigned char edges[] = {0x00, 0x09, 0x1F, 0x20, 0x41, 0x7E, 0x7F, 0x80, 0xC3, 0xFF};
  for (size_t length = 0; length <= 19; ++length) {
    for (size_t place = 0; place < std::max<size_t>(length, 1); ++place) {
      for (const unsigned char edge : edges) {
        std::string text(length, 'a');
        if (length > 0) text[place] = static_cast<char>(edge);
        const bool plain = length == 0 || (edge >= 0x20 && edge < 0x7F);
        EXPECT_EQ(IsPlainAscii(text), plain) << "length " << length << " byte " << int{edge} << " at " << place;
        if (plain) EXPECT_EQ(Printable(text), text);
      }
    }
  }
}

bool HasRawControl(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F) return true;
  }
  return false;
}

// A name that would retitle the terminal and one that would colour it.
const std::string kHostile =
    "Korvane0.1\nPROGRAM\nRUNG\nCONTACTS X\x1b]0;owned\x07q 0\nCOIL Y\x1b[31mb 0 0 0\nEND\n"
    "RUNG\nCONTACT Xz\x1b[2J 0\nEND\n";
const std::string kReadable =
    "Korvane0.1\nPROGRAM\nRUNG\nCONTACTS X\x1b]0;owned\x07q 0\nCOIL Y\x1b[31mb 0 0 0\nEND\n";

TEST(TerminalSafeText, EveryTextOutputEscapesControls) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool sim;
    std::string shown;  // a part of what is printed, escaped
  } cases[] = {
      {"compile: message and source line", {"--check", "bad.ld"}, false,
       "bad.ld:8:1: error: unknown element \"CONTACT\" (did you mean \"CONTACTS\"?)\n"
       "CONTACT Xz\\x1b[2J 0\n^\n"},
      {"compile: caret under an escaped line", {"--check", "caret.ld"}, false,
       "caret.ld:4:13: error: delay must be a 32-bit decimal number, found \"5ms\"\n"
       "\tTON T\\x1b[2Jt 5ms\n\t              ^\n"},
      {"compile: quoted name", {"--check", "-Werror", "ok.ld"}, false,
       "contact on \"X\\x1b]0;owned\\x07q\", which no coil"},
      {"compile: cross-reference", {"--check", "--xref", "ok.ld"}, false,
       "Y\\x1b[31mb          internal bit"},
      {"sim: trace header", {"--scans", "1", "ok.ld"}, true, "time Xa Y\\x1b[31mb\n"},
      {"sim: stimulus diagnostic", {"ok.ld", "s.stim"}, true,
       "s.stim:1:3: error: unknown name \"Xq\\x1b\": neither"},
      {"sim: failed expectation", {"ok.ld", "t.stim"}, true, "expected Y\\x1b[31mb=1 at"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    files.files["bad.ld"] = kHostile;
    files.files["caret.ld"] = "Korvane0.1\nPROGRAM\nRUNG\n\tTON T\x1b[2Jt 5ms\nEND\n";
    // An I/O list, so X names are not taken as inputs and the unset contact is reported.
    files.files["ok.ld"] = "Korvane0.1\nIO LIST\nXa at 10\nEND\n" + kReadable.substr(11);
    files.files["s.stim"] = "0 Xq\x1b=1\n";
    files.files["t.stim"] = "0 expect Y\x1b[31mb=1\n";
    const ToolRun run = c.sim ? RunTool(c.args, std::move(files), RunSimulator)
                              : RunTool(c.args, std::move(files));
    const std::string printed = run.out + run.err;
    EXPECT_FALSE(HasRawControl(printed)) << printed;
    EXPECT_NE(printed.find(c.shown), std::string::npos) << printed;
  }
}

// The machine-readable formats escape as JSON does, so their readers get the name itself.
TEST(TerminalSafeText, JsonFormatsKeepJsonEscapes) {
  for (const char* format : {"json", "sarif"}) {
    MemoryFileSystem files;
    files.files["p.ld"] = "Korvane0.1\nIO LIST\nXa at 10\nEND\n" + kReadable.substr(11);
    const ToolRun run =
        RunTool({"--check", std::string("--diagnostics-format=") + format, "p.ld"}, std::move(files));
    EXPECT_FALSE(HasRawControl(run.err)) << run.err;
    EXPECT_NE(run.err.find("contact on \\\"X\\u001b]0;owned\\u0007q\\\""), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("\\\\x1b"), std::string::npos) << run.err;
  }
}

}  // namespace
