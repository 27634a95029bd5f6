// The listing carried compactly in a page and spelled out again by the page's script: every
// piece of a line (a run of non-blanks or of blanks) is kept once in a table, and each line is
// the indexes of its pieces, a few characters each. The lines are written as they arrive, so
// only the table is held, never the listing: the pieces of the listing's first lines (a sample
// of a fixed size) are numbered by their use there, so that the commonest take one character,
// and every other piece as it is first seen.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/line_writer.h"
#include "text/seeded_hash.h"

class HtmlWriter;

// Takes the listing's bytes as they are written and writes each whole line's indexes, then a
// blank, into `html` (inside a JSON string); Finish() ends it, then the table is written.
class ListingCode : public OutputSink {
 public:
  explicit ListingCode(HtmlWriter& html) : html_(html) {}
  bool Write(std::string_view bytes) override;
  // Writes a last line that had no line end, and whatever is still buffered.
  void Finish();
  // The table, as a JSON array of strings, in the order the pieces were first seen.
  void WriteTable(HtmlWriter& html) const;
  // The characters the indexes are written in, as a JSON string: the first half ends an index,
  // the second half goes on to the next digit.
  static void WriteDigits(HtmlWriter& html);

 private:
  void AddLine(std::string_view line);
  // Writes the line's indexes.
  void EncodeLine(std::string_view line);
  // Numbers the sample's pieces by their use in it, then writes its lines.
  void EndSample();
  // The index of a piece, given the next one when it is first seen.
  uint32_t IndexOf(std::string_view piece);
  std::string_view Piece(uint32_t index) const;
  void Grow();

  HtmlWriter& html_;
  std::string split_;  // a line begun in one write and not yet ended
  std::string sample_;  // the first lines, each ended by '\n', until they are numbered
  bool sampling_ = true;
  std::string code_;   // lines' indexes not yet handed to `html_`
  // The pieces by index, one after another in `text_`; an open-addressing table of indexes
  // + 1 (0: free) by hash, kept at most half full, finds them: the listing's pieces are looked
  // up millions of times, mostly the same few. The hash is keyed, so no program's names can be
  // chosen to collide.
  SeededHash hashOf_;
  std::string text_;
  std::vector<uint64_t> start_;  // by index, and one past the last
  std::vector<uint32_t> hash_;   // by index
  std::vector<uint32_t> table_;
};

// Defines `decodeListing(table, digits, code)`, which returns the lines `code` holds.
extern const std::string_view kListingDecodeScript;
