/*
 * Tests the case map: SimpleUppercase gives a code point's simple uppercase, and AppendCaseKey
 * appends the uppercased form of a UTF-8 name to a string. Tables check single code points and
 * whole names, including names whose bytes grow or shrink under the mapping, and names holding
 * invalid UTF-8, whose bytes must be copied unchanged. Further tests check that the key is
 * appended to what the output already holds and that nothing past the end of the view is read.
 * They also cover every scalar value and every alignment of long ASCII names. CaseKey wraps the
 * append into a fresh string so the table tests compare keys alone.
 */
#include "text/case_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "tests/test_support.h"
namespace {

// Starting from an empty string makes the result the key of name alone; appending to existing
// content is tested separately below.
std::string CaseKey(std::string_view name) {
  std::string key;
  AppendCaseKey(name, key);
  return key;
}

// One expected mapping; what labels the failure so a table row can be found.
struct CodePointCase {
  char32_t from;
  char32_t to;
  const char* what;
};

TEST(SimpleUppercase, MapsCodePointsByTheUnicodeData) {
  const CodePointCase cases[] = {
      {U'a', U'A', "ASCII lower"},
      {U'z', U'Z', "ASCII last lower"},
      {U'A', U'A', "ASCII upper"},
      {U'$', U'$', "ASCII symbol"},
      {U'`', U'`', "just below a"},
      {U'{', U'{', "just above z"},
      {0x00E4, 0x00C4, "a with diaeresis"},
      {0x00C4, 0x00C4, "A with diaeresis"},
      {0x00F7, 0x00F7, "division sign inside the Latin-1 lower block"},
      {0x00FF, 0x0178, "y with diaeresis leaves Latin-1"},
      {0x00B5, 0x039C, "micro sign to Greek capital mu"},
      {0x00DF, 0x00DF, "sharp s has no simple uppercase"},
      {0x0101, 0x0100, "lower of an alternating pair"},
      {0x0100, 0x0100, "upper of an alternating pair"},
      {0x0102, 0x0102, "upper of the next pair"},
      {0x0103, 0x0102, "lower of the next pair"},
      {0x012F, 0x012E, "last pair before the dotted and dotless i"},
      {0x0130, 0x0130, "capital I with dot above"},
      {0x0131, U'I', "dotless i to ASCII I"},
      {0x017F, U'S', "long s to ASCII S"},
      {0x01C4, 0x01C4, "DZ with caron"},
      {0x01C5, 0x01C4, "titlecase Dz with caron"},
      {0x01C6, 0x01C4, "dz with caron"},
      {0x0250, 0x2C6F, "turned a grows from two to three bytes"},
      {0x0345, 0x0399, "combining ypogegrammeni to capital iota"},
      {0x03C9, 0x03A9, "omega"},
      {0x0450, 0x0400, "Cyrillic ie with grave"},
      {0x10D0, 0x1C90, "Georgian an to Mtavruli"},
      {0x1E9E, 0x1E9E, "capital sharp s"},
      {0x1F80, 0x1F88, "alpha with psili and ypogegrammeni"},
      {0x1F88, 0x1F88, "its titlecase form"},
      {0x1FB3, 0x1FBC, "alpha with ypogegrammeni"},
      {0x2C65, 0x023A, "a with stroke shrinks from three to two bytes"},
      {0xFF41, 0xFF21, "fullwidth a"},
      {0x10428, 0x10400, "Deseret long i"},
      {0x1E943, 0x1E921, "Adlam small letter"},
      {0x4E00, 0x4E00, "ideograph"},
      {0xD800, 0xD800, "surrogate"},
      {0x10FFFF, 0x10FFFF, "last code point"},
      {0x110000, 0x110000, "beyond the code space"},
  };
  for (const CodePointCase& c : cases) {
    // Both sides are compared as uint32_t, so a failure reports plain numbers.
    EXPECT_EQ(static_cast<uint32_t>(SimpleUppercase(c.from)), static_cast<uint32_t>(c.to))
        << c.what;
  }
}

struct KeyCase {
  std::string_view name;
  std::string_view key;
  const char* what;
};

TEST(AppendCaseKey, UppercasesNamesOfEveryScript) {
  // Lengths may change: U+0250 is two bytes (C9 90) but maps to U+2C6F, three bytes (E2 B1 AF), so
  // "\xC9\x90x" gives a four-byte key.
  const KeyCase cases[] = {
      {"", "", "empty"},
      {"$mcr", "$MCR", "ASCII only"},
      {"$MCR", "$MCR", "ASCII already upper"},
      {"Xin_0 `{}@[", "XIN_0 `{}@[", "ASCII neighbours of the letters"},
      {"\xC3\xA4pfel", "\xC3\x84PFEL", "Latin-1 at the start"},
      {"gr\xC3\xB6\xC3\x9F" "e", "GR\xC3\x96\xC3\x9F" "E", "sharp s kept inside a word"},
      {"\xC7\x85", "\xC7\x84", "titlecase digraph"},
      {"\xE1\xBE\x80", "\xE1\xBE\x88", "Greek with ypogegrammeni"},
      {"\xC9\x90x", "\xE2\xB1\xAFX", "key longer than the name"},
      {"\xE2\xB1\xA5x", "\xC8\xBAX", "key shorter than the name"},
      {"\xEF\xBD\x81\xEF\xBC\xA1", "\xEF\xBC\xA1\xEF\xBC\xA1", "three-byte letters"},
      {"bit\xF0\x90\x90\xA8", "BIT\xF0\x90\x90\x80", "four-byte Deseret letter"},
      {"\xE4\xB8\x80" "a", "\xE4\xB8\x80" "A", "unmapped ideograph"},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(CaseKey(c.name), c.key) << c.what;
  }
}

TEST(AppendCaseKey, NamesDifferingOnlyInCaseShareAKey) {
  EXPECT_EQ(CaseKey("$MCR"), CaseKey("$mcr"));
  EXPECT_EQ(CaseKey("\xC3\x84PFEL"), CaseKey("\xC3\xA4pfel"));
  EXPECT_EQ(CaseKey("\xC7\x84"), CaseKey("\xC7\x85"));
  // The mapping is one code point to one, so sharp s (C3 9F) stays itself and never equals "SS".
  EXPECT_NE(CaseKey("\xC3\x9F"), CaseKey("SS"));
  EXPECT_NE(CaseKey("Ra"), CaseKey("Rb"));
}

TEST(AppendCaseKey, CopiesBytesThatAreNotUtf8) {
  // Each invalid sequence is copied byte for byte while the ASCII after it is still mapped. For
  // "\xC3" "a", C3 opens a two-byte sequence but 'a' is no continuation byte, so C3 is copied and
  // 'a' becomes 'A'. In "\xC3\xC3\xA4" the first C3 is cut and C3 A4 still decodes to a-diaeresis.
  const KeyCase cases[] = {
      {"a\x80z", "A\x80Z", "stray continuation byte"},
      {"a\xFF\xFE", "A\xFF\xFE", "bytes never used in UTF-8"},
      {"\xC0\x80x", "\xC0\x80X", "overlong two-byte NUL"},
      {"\xC1\xA1x", "\xC1\xA1X", "overlong two-byte a"},
      {"\xE0\x81\xA1x", "\xE0\x81\xA1X", "overlong three-byte a"},
      {"\xE0\x83\xA4", "\xE0\x83\xA4", "overlong three-byte a with diaeresis"},
      {"\xF0\x80\x81\xA1x", "\xF0\x80\x81\xA1X", "overlong four-byte a"},
      {"\xF0\x8F\xBD\x81", "\xF0\x8F\xBD\x81", "overlong four-byte fullwidth a"},
      {"\xED\xA0\x80x", "\xED\xA0\x80X", "encoded surrogate"},
      {"\xF4\x90\x80\x80x", "\xF4\x90\x80\x80X", "beyond U+10FFFF"},
      {"\xF5\x80\x80\x80", "\xF5\x80\x80\x80", "lead byte past F4"},
      {"\xC3" "a", "\xC3" "A", "two-byte sequence cut by ASCII"},
      {"\xE1\xBE" "a", "\xE1\xBE" "A", "three-byte sequence cut by ASCII"},
      {"\xF0\x90\x90" "a", "\xF0\x90\x90" "A", "four-byte sequence cut by ASCII"},
      {"\xC3\xC3\xA4", "\xC3\xC3\x84", "cut sequence followed by a valid one"},
      {"x\xC3", "X\xC3", "truncated at the end"},
      {"x\xF0\x90\x90", "X\xF0\x90\x90", "four-byte sequence truncated at the end"},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(CaseKey(c.name), c.key) << c.what;
  }
}

// Each call appends after the earlier text; an empty name adds nothing, and 0xFF is copied after
// mapping q.
TEST(AppendCaseKey, KeepsWhatOutAlreadyHolds) {
  std::string out = "key:";
  AppendCaseKey("abc", out);
  EXPECT_EQ(out, "key:ABC");
  AppendCaseKey("\xC3\xA4x", out);
  EXPECT_EQ(out, "key:ABC\xC3\x84X");
  AppendCaseKey("", out);
  EXPECT_EQ(out, "key:ABC\xC3\x84X");
  AppendCaseKey("q\xFF", out);
  EXPECT_EQ(out, "key:ABC\xC3\x84XQ\xFF");
}

TEST(AppendCaseKey, ReadsNothingBeyondTheEndOfTheView) {
  // Names are views into a line: the bytes after the view are not part of the name.
  constexpr std::string_view line = "b\xC3\xA4\xF0\x90\x90\xA8";
  // The view "b\xC3" ends on a lead byte; the A4 after it in the line must not be read, so C3 is
  // copied rather than decoded.
  EXPECT_EQ(CaseKey(line.substr(0, 2)), "B\xC3");
  // Six bytes cut the four-byte letter after F0 90 90, which is then copied as it stands.
  EXPECT_EQ(CaseKey(line.substr(0, 6)), "B\xC3\x84\xF0\x90\x90");
  EXPECT_EQ(CaseKey(line.substr(3, 3)), "\xF0\x90\x90");
}

// Every scalar value, on its own and between ASCII letters, decodes and re-encodes to the
// encoding of its mapping: covers the length boundaries of the decoder and the whole table.
TEST(AppendCaseKey, AgreesWithSimpleUppercaseForEveryScalarValue) {
  int mismatches = 0;
  std::string name;
  std::string expected;
  std::string key;
  // The loop stops after ten mismatches so a broken table reports only a few code points.
  for (char32_t cp = 0; cp <= 0x10FFFF && mismatches < 10; ++cp) {
    // Surrogates are not scalar values; their encodings are covered as invalid bytes above.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    name.clear();
    // The letters around the code point catch a wrong sequence length: one byte too many swallows
    // 'b', one too few leaves a byte copied unmapped.
    name.push_back('a');
    name += EncodeUtf8(cp);
    name.push_back('b');
    expected.clear();
    expected.push_back('A');
    expected += EncodeUtf8(SimpleUppercase(cp));
    expected.push_back('B');
    key.clear();
    AppendCaseKey(name, key);
    if (key != expected) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(cp);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace

// Long ASCII names go through the eight-bytes-at-a-time path: every byte value, at every
// position of a word, must come out as the one-byte rule says.
TEST(AppendCaseKey, LongAsciiNamesMatchTheByteRule) {
  // Offsets 0 to 7 shift the 128 byte values across every position of an eight-byte word.
  for (int offset = 0; offset < 8; ++offset) {
    // The '#' padding is no letter, so it passes through unchanged.
    std::string name(offset, '#');
    for (int c = 0; c < 0x80; ++c) name.push_back(static_cast<char>(c));
    std::string expected;
    // Only 'a' to 'z' change, each minus 32: 'q' (0x71) becomes 'Q' (0x51), while '`' and '{' next
    // to them stay.
    for (char c : name) expected.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
    std::string key;
    AppendCaseKey(name, key);
    EXPECT_EQ(key, expected) << "offset " << offset;
  }
}
