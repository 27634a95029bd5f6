// The listing as a page carries it: written line by line as it arrives, in writes that split
// lines anywhere, and read back here as the page's script reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diagram/listing_code.h"
#include "diagram/page.h"
#include "io/line_writer.h"
#include "json_value.h"

namespace {

struct Encoded {
  std::string digits;
  std::vector<std::string> table;
  std::string code;
};

// The listing given in writes of `chunk` bytes (0: whole), as the page's data holds it.
Encoded Encode(const std::string& listing, size_t chunk) {
  StringSink sink;
  {
    LineWriter out(sink, LineWriter::LineEnd::kLf);
    HtmlWriter html(out);
    html.Raw("{\"code\":\"");
    ListingCode code(html);
    const size_t step = chunk == 0 ? std::max<size_t>(listing.size(), 1) : chunk;
    for (size_t at = 0; at < listing.size(); at += step) {
      EXPECT_TRUE(code.Write(std::string_view(listing).substr(at, step)));
    }
    code.Finish();
    html.Raw("\",\"table\":");
    code.WriteTable(html);
    html.Raw(",\"digits\":");
    ListingCode::WriteDigits(html);
    html.Raw("}");
  }
  const JsonValue data = ParseJson(sink.text);
  Encoded encoded{data["digits"].text, {}, data["code"].text};
  for (const JsonValue& piece : data["table"].items) encoded.table.push_back(piece.text);
  return encoded;
}

// The page's decodeListing, step for step.
std::vector<std::string> Decode(const Encoded& data) {
  const size_t half = data.digits.size() / 2;
  std::vector<std::string> lines;
  std::string line;
  bool afterWord = false;
  size_t index = 0;
  for (const char c : data.code) {
    if (c == ' ') {
      lines.push_back(line);
      line.clear();
      afterWord = false;
      continue;
    }
    const size_t d = data.digits.find(c);
    EXPECT_NE(d, std::string::npos) << "not a digit: " << c;
    if (d >= half) {
      index = index * half + d - half;
      continue;
    }
    const std::string& piece = data.table.at(index * half + d);
    index = 0;
    const bool word = piece[0] != ' ';
    if (word && afterWord) line += " ";
    line += piece;
    afterWord = word;
  }
  return lines;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// A listing of `rungs` rungs in the shapes the compiler writes: labels, instructions with
// names of their own, runs of blanks, empty lines; and a bits table.
std::string Listing(int rungs) {
  std::string text = "; korvane listing\n\n";
  for (int r = 0; r < rungs; ++r) {
    const std::string n = std::to_string(r);
    text += "; = RUNG " + n + " =\n";
    text += "    vmSetBit $rung_top\n";
    text += "    vmSkipIfBitClear Xin_" + n + "\n";
    text += "l_" + n + ": vmClearBit $rung_top   ; a  comment with \"quotes\" and <b>\n";
    text += "    vmCopyBit Yout_" + n + " $rung_top\n";
    if (r % 7 == 0) text += "\n  \n";
  }
  text += "\n; bits\n";
  for (int r = 0; r < rungs; ++r) text += "  Xin_" + std::to_string(r) + "    vmPortD:#" + std::to_string(r % 8) + "\n";
  return text;
}

}  // namespace

// Every line comes back as written, whether the listing is short enough to be all sample or
// runs far past it into pieces numbered as first seen, with indexes of one to three digits,
// and whichever way its writes cut its lines. A last line without a line end is a line.
TEST(ListingCode, EveryLineComesBackAsWritten) {
  const std::vector<std::string> listings = {
      "",
      "\n",
      "one line without an end",
      "   leading and trailing blanks   \n  \nx  y   z\n",
      Listing(3),
      Listing(3000) + "an end left open",
  };
  for (const std::string& listing : listings) {
    for (const size_t chunk : {size_t{0}, size_t{1}, size_t{7}, size_t{4096}}) {
      const Encoded encoded = Encode(listing, chunk);
      EXPECT_EQ(Decode(encoded), LinesOf(listing)) << "in writes of " << chunk << " bytes:\n"
                                                   << listing.substr(0, 200);
    }
  }
}

// Each piece is in the table once; the commonest pieces of the listing's start take one
// digit, also when the listing is long; and the listing's size does not change its start.
TEST(ListingCode, TheCommonestPiecesTakeOneDigit) {
  const Encoded longer = Encode(Listing(3000), 4096);
  std::vector<std::string> sorted = longer.table;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a piece twice";
  EXPECT_GT(longer.table.size(), 6000u);  // three-digit indexes are in use
  const size_t oneDigit = longer.digits.size() / 2;
  for (const std::string piece : {"vmSetBit", "$rung_top", "vmClearBit", "vmCopyBit", ";", "="}) {
    const auto at = std::find(longer.table.begin(), longer.table.end(), piece);
    ASSERT_NE(at, longer.table.end()) << piece;
    EXPECT_LT(static_cast<size_t>(at - longer.table.begin()), oneDigit) << piece;
  }
  const Encoded shorter = Encode(Listing(400), 0);
  ASSERT_LE(shorter.table.size(), longer.table.size());
  EXPECT_TRUE(std::equal(shorter.table.begin(), shorter.table.begin() + 45, longer.table.begin()));
}
