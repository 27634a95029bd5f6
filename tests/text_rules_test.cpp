// The shared text rules: trimming of Unicode white space, the signed and unsigned number
// rules, and the repair of invalid UTF-8 into replacement characters.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/number.h"
#include "text/time_text.h"
#include "text/trim.h"
#include "text/utf8.h"

#include "tests/test_support.h"
namespace {

// Every White_Space code point of Unicode.
constexpr char32_t kWhiteSpace[] = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x2000,
    0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
    0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

// Neighbours of the white-space code points, and look-alikes, that are not White_Space.
constexpr char32_t kNotWhiteSpace[] = {
    0x0008, 0x000E, 0x001C, 0x001F, 0x0021, 0x0084, 0x0086, 0x009F, 0x00A1, 0x0120,
    0x1681, 0x167F, 0x180E, 0x1FFF, 0x200B, 0x200C, 0x200D, 0x2027, 0x202A, 0x202E,
    0x2030, 0x205E, 0x2060, 0x2FFF, 0x3001, 0xFEFF, 0x1F600,
};

// Each code point is tried in three ways. It is placed once around "x". It is doubled around "a
// b", to show that a whole run is removed and that the blank inside the text survives. It is also
// used alone, where a text made only of white space must trim to empty.
TEST(Trim, RemovesEveryUnicodeWhiteSpaceFromBothEnds) {
  for (const char32_t cp : kWhiteSpace) {
    const std::string ws = EncodeUtf8(cp);
    // The hex code point goes into the failure message, so a failing case names the character
    // rather than its raw bytes.
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(cp));
    EXPECT_EQ(Trim(ws + "x" + ws), "x");
    EXPECT_EQ(Trim(ws + ws + "a b" + ws + ws), "a b");
    EXPECT_EQ(Trim(ws), "");
    // Inside the text it stays.
    EXPECT_EQ(Trim("a" + ws + "b"), "a" + ws + "b");
  }
}

// Nothing may be removed here, even though several of these characters sit next to white-space
// code points or look blank.
TEST(Trim, KeepsCharactersThatAreNotWhiteSpace) {
  for (const char32_t cp : kNotWhiteSpace) {
    const std::string c = EncodeUtf8(cp);
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(cp));
    EXPECT_EQ(Trim(c + "x" + c), c + "x" + c);
    // The ASCII space and tab around c are removed, but c itself stays. Trimming stops at the
    // first character that is not white space, whether it takes one byte or four.
    EXPECT_EQ(Trim(" " + c + "\t"), c);
  }
}

TEST(Trim, MixedRunsAndEmptyText) {
  // Multi-byte and ASCII white space are mixed on both ends, and a lone CR is last. The whole run
  // on each side must go in one call.
  const std::string mixed =
      EncodeUtf8(0x3000) + " \t" + EncodeUtf8(0x2028) + "Korvane0.1" + EncodeUtf8(0x205F) + EncodeUtf8(0x00A0) + "\r";
  EXPECT_EQ(Trim(mixed), "Korvane0.1");
  EXPECT_EQ(Trim(""), "");
  // A NUL byte is not white space, so it is kept. The string_view is built with an explicit length
  // of 1 because one built from the literal alone would stop at the NUL and be empty.
  EXPECT_EQ(Trim(std::string_view("\0", 1)), std::string_view("\0", 1));
  // Zero-width space before the text keeps the text from matching a keyword.
  EXPECT_EQ(Trim(EncodeUtf8(0x200B) + "END "), EncodeUtf8(0x200B) + "END");
}

// The expected result of a number rule for one text; nullopt means the text is rejected.
struct NumberCase {
  std::string_view text;
  std::optional<int32_t> value;
};

TEST(NumberRule, AcceptsSignedDecimalsInsideThe32BitRange) {
  // A value is accepted only if it fits in 32 bits: 2147483647 is accepted and 2147483648 is not.
  // Surrounding ASCII white space, one sign and leading zeros are allowed. Anything else inside
  // the text rejects it, including a second sign, a unit, a separator and digits of other scripts.
  const NumberCase cases[] = {
      {"0", 0},
      {"42", 42},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"+5", 5},
      {"-5", -5},
      {"-0", 0},
      {"007", 7},
      {" 7\t", 7},
      {"\t\r\n 12 \v\f", 12},
      {"-+5", std::nullopt},
      {"+-5", std::nullopt},
      {"++5", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"1 000", std::nullopt},
      {"1,000", std::nullopt},
      {"12.0", std::nullopt},
      {"- 5", std::nullopt},
      {"5-", std::nullopt},
      {"500ms", std::nullopt},
      {"\xD9\xA3", std::nullopt},                  // ARABIC-INDIC DIGIT THREE
      {"1\xD9\xA3", std::nullopt},                 // an ASCII digit followed by one
      {"\xEF\xBC\x97", std::nullopt},              // FULLWIDTH DIGIT SEVEN
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::string("text \"") + std::string(c.text) + "\"");
    EXPECT_EQ(ParseNumber(c.text), c.value);
    // IsNumber must accept exactly the texts that ParseNumber gives a value for, so both are
    // checked on every case.
    EXPECT_EQ(IsNumber(c.text), c.value.has_value());
  }
}

// The text is read as an unsigned 32-bit number and kept by its bits in an int32_t. For example,
// 4294967295 = 2^32 - 1 has all bits set and comes back as -1, and 2147483648 = 2^31 comes back as
// INT32_MIN. 4294967296 = 2^32 no longer fits. A plus sign is allowed, but any minus is rejected,
// even on "-0".
TEST(UnsignedRule, StoresTheValuesBitPatternAsSigned) {
  const NumberCase cases[] = {
      {"0", 0},
      {"10000", 10000},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MIN},
      {"4294967295", -1},
      {"4294967294", -2},
      {"4294967296", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {" +7 ", 7},
      {"\t10000\t", 10000},
      {"+", std::nullopt},
      {"-5", std::nullopt},
      {"-0", std::nullopt},
      {"++7", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"9k6", std::nullopt},
      {"1,200", std::nullopt},
      {"1 200", std::nullopt},
      {"\xD9\xA3", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::string("text \"") + std::string(c.text) + "\"");
    EXPECT_EQ(ParseUnsignedPattern(c.text), c.value);
  }
}

// Returns only what AppendRepairedUtf8 writes when it starts from an empty string.
std::string Repaired(std::string_view text) {
  std::string out;
  AppendRepairedUtf8(text, out);
  return out;
}

constexpr std::string_view kFFFD = "\xEF\xBF\xBD";

// Builds the expected output of `count` replacement characters in a row.
std::string Replacements(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s.append(kFFFD);
  return s;
}

// One repair case: the raw input, the exact repaired text, and a label shown on failure.
struct RepairCase {
  std::string_view input;
  std::string expected;
  const char* what;
};

// A sequence that is cut short but well formed so far gives one replacement for all of its bytes.
// A lead byte whose next byte is outside the range it allows gives one replacement for the lead
// and one for each stray byte after it.
TEST(Utf8Repair, OneReplacementPerMaximalInvalidSubpart) {
  const RepairCase cases[] = {
      {"\xE0\x80", Replacements(2), "E0 needs A0..BF next: lead and stray continuation"},
      {"\xF0\x9F\x98", Replacements(1), "truncated four-byte sequence"},
      {"\xF0\x9F\x98" "A", Replacements(1) + "A", "truncated sequence before ASCII"},
      {"\xC0\xAF", Replacements(2), "overlong lead C0"},
      {"\xC1\xBF", Replacements(2), "overlong lead C1"},
      {"\xED\xA0\x80", Replacements(3), "high surrogate"},
      {"\xED\xBF\xBF", Replacements(3), "low surrogate"},
      {"\xE0\x9F\xBF", Replacements(3), "overlong three-byte"},
      {"\xF0\x8F\xBF\xBF", Replacements(4), "overlong four-byte"},
      {"\xF4\x90\x80\x80", Replacements(4), "above U+10FFFF"},
      {"\xF5\x80", Replacements(2), "lead F5 never valid"},
      {"\xFF", Replacements(1), "byte FF"},
      {"\x80\x80", Replacements(2), "two stray continuations"},
      {"\xE2\x82", Replacements(1), "truncated euro sign at the end"},
      {"\xE2\x82" "x", Replacements(1) + "x", "truncated euro sign before ASCII"},
      {"\xC3", Replacements(1), "lone lead at the end"},
      {"a\xFF" "b", std::string("a").append(kFFFD).append("b"), "invalid byte between ASCII"},
      {"\xC3\r\n", Replacements(1) + "\r\n", "line end after a lone lead survives"},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The input must first be reported invalid and the output valid afterwards, so the detector
    // and the repair are checked against each other.
    EXPECT_FALSE(IsValidUtf8(c.input));
    const std::string out = Repaired(c.input);
    EXPECT_EQ(out, c.expected);
    EXPECT_TRUE(IsValidUtf8(out));
  }
}

// Valid text must come back byte for byte. The byte-order mark is not dropped, and the embedded
// NUL is built with an explicit length so that it is really part of the text.
TEST(Utf8Repair, LeavesValidTextUnchanged) {
  const std::string_view valid[] = {
      "",
      "plain ASCII text longer than eight bytes",
      "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80",  // a-umlaut, euro sign, emoji
      "\xED\x9F\xBF",                          // U+D7FF, just below the surrogates
      "\xEE\x80\x80",                          // U+E000, just above them
      "\xF4\x8F\xBF\xBF",                      // U+10FFFF
      "\xEF\xBB\xBF",                          // byte-order mark
      std::string_view("a\0b", 3),
  };
  for (const std::string_view text : valid) {
    EXPECT_TRUE(IsValidUtf8(text));
    EXPECT_EQ(Repaired(text), text);
  }
}

// The repair appends, so text already in `out` is kept in front of the result.
TEST(Utf8Repair, AppendsAfterExistingText) {
  std::string out = "kept:";
  AppendRepairedUtf8("x\xFFy", out);
  EXPECT_EQ(out, "kept:x" + Replacements(1) + "y");
}

// Times with units and IEC times, read exactly into microseconds; each form is told apart
// from text that only looks like it.
TEST(TimeText, UnitsAndIecTimes) {
  // One hour in microseconds: 3600 s × 1,000,000.
  constexpr uint64_t kHour = 3'600'000'000;
  // The microsecond value is compared only when the read succeeds; on any other result it is not
  // checked.
  struct Case {
    std::string_view text;
    TimeRead read;
    uint64_t micros;
  };
  // "0.0000001s" is 0.1 µs, which is not a whole number of microseconds, so it gives kNotWhole.
  // One hour more than the 1281023894h case comes to 4,611,686,022,000,000,000 µs, which is past
  // 2^62 and gives kTooLong.
  const Case unitCases[] = {
      {"40us", TimeRead::kRead, 40},
      {"250ms", TimeRead::kRead, 250'000},
      {"1.5s", TimeRead::kRead, 1'500'000},
      {"2min", TimeRead::kRead, 120'000'000},
      {"2h", TimeRead::kRead, 2 * kHour},
      {"0.5h", TimeRead::kRead, kHour / 2},
      {"0.0000001s", TimeRead::kNotWhole, 0},
      {"2H", TimeRead::kNotATime, 0},  // a stimulus's units are lower case
      {"2d", TimeRead::kNotATime, 0},
      {"h", TimeRead::kNotATime, 0},
      {"-2h", TimeRead::kNotATime, 0},
      {"1281023894h", TimeRead::kRead, 1281023894 * kHour},  // just below 2^62 microseconds
      {"1281023895h", TimeRead::kTooLong, 0},
  };
  for (const Case& c : unitCases) {
    uint64_t micros = 0;
    EXPECT_EQ(ReadTime(c.text, micros), c.read) << c.text;
    if (c.read == TimeRead::kRead) EXPECT_EQ(micros, c.micros) << c.text;
  }
  // The first case is 1 h plus 30 × 60 s + 15 s + 0.25 s = 1815.25 s, that is kHour +
  // 1,815,250,000 µs. "T#1d_2h" shows that days count 24 hours and that an underscore may join
  // parts, though not end the text. The prefix and the units may be in either case.
  const Case iecCases[] = {
      {"T#1h30m15s250ms", TimeRead::kRead, kHour + 1'815'250'000},
      {"t#2H", TimeRead::kRead, 2 * kHour},
      {"T#1d_2h", TimeRead::kRead, 26 * kHour},
      {"T#250ms40us", TimeRead::kRead, 250'040},
      {"T#1.5s", TimeRead::kRead, 1'500'000},
      {"T#0ms", TimeRead::kRead, 0},
      {"T#30m1h", TimeRead::kNotATime, 0},   // out of order
      {"T#1h1h", TimeRead::kNotATime, 0},    // a unit twice
      {"T#1.5h30m", TimeRead::kNotATime, 0}, // a fraction before the last part
      {"T#", TimeRead::kNotATime, 0},
      {"T#1h_", TimeRead::kNotATime, 0},
      {"T#1min", TimeRead::kNotATime, 0},    // IEC writes minutes as m
      {"T#5", TimeRead::kNotATime, 0},
      {"T#1.0000001ms", TimeRead::kNotWhole, 0},
      {"T#99999999999d", TimeRead::kTooLong, 0},
      {"TIME#1s", TimeRead::kNotATime, 0},
  };
  for (const Case& c : iecCases) {
    uint64_t micros = 0;
    EXPECT_EQ(ReadIecTime(c.text, micros), c.read) << c.text;
    if (c.read == TimeRead::kRead) EXPECT_EQ(micros, c.micros) << c.text;
  }
}

}  // namespace
