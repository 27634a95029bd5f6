// Where a rung's grid goes across a drawing, in terminal columns (the SVG scales them): the
// position of every column boundary, the wire added so the outputs reach the right rail, and
// the cut of a rung wider than the drawing into parts.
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

  // x of every boundary's closing position; a boundary's opening position is further right
  // by the fill when the fill is there. Boundary 0 is the left rail, the last one the right.
  std::vector<int64_t> x;
  int32_t fillAt = 0;
  int64_t fill = 0;
  std::vector<Part> parts;

  int64_t Open(int32_t boundary) const { return x[static_cast<size_t>(boundary)] + (boundary == fillAt ? fill : 0); }
  int64_t Close(int32_t boundary) const { return x[static_cast<size_t>(boundary)]; }
  // The first column of a grid column's label or symbol.
  int64_t CellStart(int32_t column) const { return Open(column) + 2; }
  // Terminal columns of a part, from its first boundary's closing position to its last one's
  // opening position, its continuation marks included.
  int64_t PartWidth(const Part& part) const;
  bool LastPart(const Part& part) const { return part.last + 1 == static_cast<int32_t>(x.size()); }
};

// Terminal columns of the rung drawn without fill, both rails included.
int64_t NaturalWidth(const RungGrid& grid);

// Places `grid` in a drawing whose rungs share their right rail at `commonWidth` (at most
// `maxWidth`), cutting it into parts of at most `maxWidth` where it is wider; a part holds at
// least one column, however wide.
void PlaceRung(const RungGrid& grid, int64_t commonWidth, int64_t maxWidth, RungPlacement& placement);

// The terminal columns times rows of a rung's whole picture, and whether that is small
// enough, for its weight, to draw: a picture far larger than its rung is refused.
int64_t PictureArea(const RungGrid& grid, const RungPlacement& placement);
bool WorthDrawing(const RungGrid& grid, const RungPlacement& placement);
