// The ladder drawn as SVG, from the same grid and placement as the text: one <svg> per part
// of a rung, names as real text. Every element is a <g class="el ..."> with a stable id
// ("r3e2": rung 3, element 2 in the tree's order), its kind and name, and the nets it joins
// (data-in, data-out); every wire is a <path class="w"> with the net it carries (data-net),
// so a script can colour what carries power.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "diagram/layout.h"
#include "diagram/placement.h"

class ELEM_PROGRAM;
class ELEM_RUNG;
class HtmlWriter;

class SvgLadder {
 public:
  // Terminal columns a part may take before the rung is cut; at 8 pixels each, a part fits
  // a laptop's page and shrinks to fit A4.
  static constexpr int64_t kMaxColumns = 120;

  // Finds the width the rungs of `program` share.
  explicit SvgLadder(const ELEM_PROGRAM& program);

  // Lays out the rung numbered `number` (from 1); its grid stays available until the next.
  const RungGrid& Lay(const ELEM_RUNG& rung, int64_t number);
  // Whether the rung laid out is drawn, or only named (its picture would be far larger than
  // the rung).
  bool Drawable() const { return WorthDrawing(grid_, placement_); }
  // Its parts, as <svg> elements.
  void Draw(HtmlWriter& html);

 private:
  struct Piece {
    enum class Type : uint8_t { kElement, kWire, kJoint } type;
    int32_t index;
  };

  void SortIntoParts();
  void DrawPart(HtmlWriter& html, size_t part);
  void DrawElement(HtmlWriter& html, const GridElement& element, int32_t index);
  void PixelRows(size_t part);
  int64_t Px(int64_t x) const;

  RungLayout layout_;
  RungGrid grid_;
  RungPlacement placement_;
  ElementTexts texts_;
  int64_t commonWidth_ = 0;
  int64_t number_ = 0;
  // Per part: the pieces it shows, and the rows that cross into it from the part before.
  std::vector<std::vector<Piece>> parts_;
  std::vector<std::vector<int32_t>> crossing_;
  std::vector<int32_t> partOfColumn_;
  // While drawing a part: its first x and each row's place (-1 for a row left out).
  int64_t originX_ = 0;
  std::vector<int32_t> rowSlot_;
};
