// The listing carried compactly in a page and spelled out again by the page's script: every
// piece of a line (a run of non-blanks or of blanks) is kept once in a table, most used first,
// and each line is the indexes of its pieces, a few characters each.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/seeded_hash.h"

class HtmlWriter;

// Fed every line once (Add); then Rank() orders the table, and the table and the code are
// written.
class ListingCode {
 public:
  void Add(std::string_view line);
  // Orders the table by use, so that the commonest pieces take one character.
  void Rank();
  // The table, as a JSON array of strings.
  void WriteTable(HtmlWriter& html) const;
  // The characters the indexes are written in, as a JSON string: the first half ends an index,
  // the second half goes on to the next digit.
  static void WriteDigits(HtmlWriter& html);
  // Every line added, as a JSON string: its indexes, then a blank.
  void WriteCode(HtmlWriter& html);

 private:
  // The slot of a piece, given a new one when it is first seen.
  uint32_t SlotOf(std::string_view piece);
  std::string_view Piece(uint32_t slot) const;
  void Grow();

  // The pieces by slot, one after another in `text_`; an open-addressing table of slots + 1
  // (0: free) by hash, kept at most half full, finds them: the listing's pieces are looked up
  // millions of times, mostly the same few. The hash is keyed, so no program's names can be
  // chosen to collide.
  SeededHash hashOf_;
  std::string text_;
  std::vector<uint64_t> start_;    // by slot, and one past the last
  std::vector<uint32_t> hash_;     // by slot
  std::vector<uint32_t> table_;
  std::vector<uint64_t> uses_;     // by slot
  std::vector<uint32_t> order_;    // the slots, most used first, after Rank()
  std::vector<uint32_t> rankOf_;   // by slot, after Rank()
  // Each line's pieces by slot + 1, seven bits a byte, the low bits first and the high bit set
  // where more follow; a 0 byte ends the line. The commonest pieces are met first, so most
  // take a byte or two. Kept in blocks of about a megabyte, whole lines each, so that the
  // memory follows the listing without a string's doubling.
  std::vector<std::string> lines_;
};

// Defines `decodeListing(table, digits, code)`, which returns the lines `code` holds.
extern const std::string_view kListingDecodeScript;
