#include "diagram/placement.h"

#include <algorithm>

#include "diagram/layout.h"

namespace {

// Boundary positions without fill: each column is its widest content with a wire stub on
// each side, and each boundary one terminal column.
void NaturalPositions(const RungGrid& grid, std::vector<int64_t>& x) {
  x.resize(static_cast<size_t>(grid.columns) + 1);
  x[0] = 0;
  for (size_t c = 0; c < static_cast<size_t>(grid.columns); ++c) {
    x[c + 1] = x[c] + 1 + grid.columnWidth[c] + 2;
  }
}

}  // namespace

int64_t RungPlacement::PartWidth(const Part& part) const {
  return (part.first > 0 ? 1 : 0) + Open(part.last) - Close(part.first) + 1 + (LastPart(part) ? 0 : 1);
}

int64_t NaturalWidth(const RungGrid& grid) {
  int64_t width = 1;
  for (int32_t w : grid.columnWidth) width += 1 + w + 2;
  return std::max(width, kMinRungWidth);
}

void PlaceRung(const RungGrid& grid, int64_t commonWidth, int64_t maxWidth, RungPlacement& placement) {
  placement.fill = 0;
  placement.fillAt = grid.fillBoundary;
  NaturalPositions(grid, placement.x);
  placement.parts.clear();
  const int32_t columns = grid.columns;
  RungPlacement::Part part{0, std::min(columns, 1)};
  while (true) {
    while (part.last < columns && placement.PartWidth({part.first, part.last + 1}) <= maxWidth) {
      ++part.last;
    }
    placement.parts.push_back(part);
    if (part.last >= columns) break;
    part = {part.last, part.last + 1};
  }
  // The last part reaches the common right rail; a rung that is cut fills only there.
  const RungPlacement::Part& last = placement.parts.back();
  placement.fillAt = std::max(grid.fillBoundary, last.first);
  placement.fill = std::max<int64_t>(0, std::max(commonWidth, kMinRungWidth) - placement.PartWidth(last));
  for (size_t b = static_cast<size_t>(placement.fillAt) + 1; b < placement.x.size(); ++b) {
    placement.x[b] += placement.fill;
  }
}

int64_t PictureArea(const RungGrid& grid, const RungPlacement& placement) {
  return 2 * static_cast<int64_t>(grid.rows) * (placement.Open(grid.columns) + 1);
}

bool WorthDrawing(const RungGrid& grid, const RungPlacement& placement) {
  return PictureArea(grid, placement) <= (int64_t{1} << 16) + 256 * grid.weight;
}
