// Where a rung's grid goes across a drawing, in terminal columns (the SVG scales them): the
// width of every column, the position of every column boundary, and the cut of a rung wider
// than the drawing into parts that each fit it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct RungGrid;

// Narrowest drawing of a rung, so an empty one still shows its wire.
inline constexpr int64_t kMinRungWidth = 12;

struct RungPlacement {
  // A part holds the grid columns [first, last); every part but the first starts with a
  // continuation mark, every part but the last ends with one.
  struct Part {
    int32_t first, last;
  };

  // Terminal columns of each grid column here: its widest label or symbol, but no wider than
  // a part can hold; a longer label is shortened to fit (see FitWidth).
  std::vector<int32_t> width;
  // x of every boundary's closing position; a boundary's opening position is further right
  // by the fill when the fill is there. Boundary 0 is the left rail, the last one the right.
  std::vector<int64_t> x;
  int32_t fillAt = 0;
  int64_t fill = 0;
  std::vector<Part> parts;

  int64_t Open(int32_t boundary) const { return x[static_cast<size_t>(boundary)] + (boundary == fillAt ? fill : 0); }
  int64_t Close(int32_t boundary) const { return x[static_cast<size_t>(boundary)]; }
  int32_t Width(int32_t column) const { return width[static_cast<size_t>(column)]; }
  // The first column of a grid column's label or symbol.
  int64_t CellStart(int32_t column) const { return Open(column) + 2; }
  // The last position of a part: the right rail's, or the closing position where it is cut
  // (a fill at the cut belongs to the part after it).
  int64_t End(const Part& part) const { return LastPart(part) ? Open(part.last) : Close(part.last); }
  // Terminal columns of a part, from its first boundary's closing position to its end, its
  // continuation marks included.
  int64_t PartWidth(const Part& part) const;
  bool LastPart(const Part& part) const { return part.last + 1 == static_cast<int32_t>(x.size()); }
};

// Places `grid` in a drawing of at most `maxWidth` terminal columns: the rung as wide as it
// needs (at least kMinRungWidth), cut into parts that each fit, between the rung's blocks
// where such a cut fits and inside a parallel block only where none does. Labels are
// shortened to fit, symbols never: only a symbol wider than the drawing allows (a timer's box
// of up to 20 columns, in a drawing under 26) makes a part wider than asked.
void PlaceRung(const RungGrid& grid, int64_t maxWidth, RungPlacement& placement);

// The terminal columns times rows of a rung's whole picture, and whether that is small
// enough, for its weight, to draw: a picture far larger than its rung is refused.
int64_t PictureArea(const RungGrid& grid, const RungPlacement& placement);
bool WorthDrawing(const RungGrid& grid, const RungPlacement& placement);
