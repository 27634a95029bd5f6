// The ladder as SVG, from the same grid and placement as the text: one <svg> per part of a
// rung, names as real text. The page carries each rung as a compact description (where its
// wires, symbols and names go) and its script (kLadderDrawScript) builds the SVG from it, so
// a rung costs little more than its names. Every element becomes a <g class="el ..."> with a
// stable id ("r3e2": rung 3, element 2 in the tree's order), its kind and name, and the nets
// it joins (data-in, data-out); the wires of one net are one <path class="w"> with the net it
// carries (data-net), so a script can colour what carries power. Contacts and coils are drawn
// once in the page's symbols and placed with <use>.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/layout.h"
#include "diagram/placement.h"

class ELEM_RUNG;
class HtmlWriter;

class SvgLadder {
 public:
  // Terminal columns a part may take before the rung is cut; at 8 pixels each, a part fits
  // a laptop's page and shrinks to fit A4.
  static constexpr int64_t kMaxColumns = 120;

  // The symbols every drawing uses, written once in a page before the first drawing.
  static void WriteSymbols(HtmlWriter& html);
  // The table of glyphs the descriptions index, one entry per glyph in the order of `Glyph`:
  // [its name, its class, the symbol it places ("" for a box), the letter in that symbol].
  static void WriteGlyphs(HtmlWriter& html);

  // Lays out a rung; its grid stays available until the next.
  const RungGrid& Lay(const ELEM_RUNG& rung);
  // Whether the rung laid out is drawn, or only named (its picture would be far larger than
  // the rung).
  bool Drawable() const { return WorthDrawing(grid_, placement_); }
  // Its parts, described as a JSON array for kLadderDrawScript (docs/formats.md).
  void Describe(HtmlWriter& html);

 private:
  // A straight piece of wire: horizontal from x1 to x2 at y1, or vertical at x1 from y1 to y2.
  struct Segment {
    int32_t net;
    bool vertical;
    int64_t x1, y1, x2, y2;
  };

  struct Piece {
    enum class Type : uint8_t { kElement, kWire, kJoint } type;
    int32_t index;
  };

  void SortIntoParts();
  void DescribePart(HtmlWriter& html, size_t part);
  void DescribeElement(HtmlWriter& html, const GridElement& element, int32_t index);
  int64_t SymbolStart(const GridElement& element) const;
  int64_t SymbolCentre(const GridElement& element) const;
  int64_t SymbolHalfWidth(const GridElement& element) const;
  void AddWire(int64_t x1, int64_t x2, int64_t y, int32_t net);
  void DescribeWires(HtmlWriter& html);
  void PixelRows(size_t part);
  int64_t Px(int64_t x) const;

  RungLayout layout_;
  RungGrid grid_;
  RungPlacement placement_;
  ElementTexts texts_;
  // Per part: the pieces it shows, and the rows that cross into it from the part before.
  std::vector<std::vector<Piece>> parts_;
  std::vector<std::vector<int32_t>> crossing_;
  std::vector<int32_t> partOfColumn_;
  // While drawing a part: its first x and each row's place (-1 for a row left out).
  int64_t originX_ = 0;
  std::vector<int32_t> rowSlot_;
  std::vector<Segment> segments_;
  std::string path_;  // a path's d attribute being built
};

// Defines `drawLadders(data)`, which turns `data` ({"glyphs": the table above, "rungs": per rung
// [nets, links, comments, first listing line, last listing line, parts]}) into the rungs'
// <figure> elements, as HTML.
extern const std::string_view kLadderDrawScript;
