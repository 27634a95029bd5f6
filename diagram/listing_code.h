// The listing carried compactly in a page and spelled out again by the page's script: every
// piece of a line (a run of non-blanks or of blanks) is kept once in a table, most used first,
// and each line is the indexes of its pieces, a few characters each.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class HtmlWriter;

// Fed every line twice: once to count its pieces, then, after Rank(), to write it.
class ListingCode {
 public:
  void Count(std::string_view line);
  // Orders the table by use, so that the commonest pieces take one character.
  void Rank();
  // The table, as a JSON array of strings.
  void WriteTable(HtmlWriter& html) const;
  // The characters the indexes are written in, as a JSON string: the first half ends an index,
  // the second half goes on to the next digit.
  static void WriteDigits(HtmlWriter& html);
  // The line's indexes and the blank that ends every line; goes inside one JSON string.
  void WriteLine(HtmlWriter& html, std::string_view line);

 private:
  void WriteIndex(HtmlWriter& html, uint32_t index);

  std::unordered_map<std::string, uint32_t> slotOf_;
  std::vector<const std::string*> pieces_;  // by slot, pointing into slotOf_'s keys
  std::vector<uint64_t> uses_;              // by slot
  std::vector<uint32_t> rankOf_;            // by slot, after Rank()
  std::string digits_;                      // an index being written
};

// Defines `decodeListing(table, digits, code)`, which returns the lines `code` holds.
extern const std::string_view kListingDecodeScript;
