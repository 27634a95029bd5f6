#include "diagram/placement.h"

#include <algorithm>

#include "diagram/layout.h"

namespace {

// The widest a column may be: one column alone, between continuation marks, fills a part.
int32_t WidestColumn(int64_t maxWidth) {
  return static_cast<int32_t>(std::clamp<int64_t>(maxWidth - 6, 0, INT32_MAX));
}

// Boundary positions without fill: each column is its content with a wire stub on each side,
// and each boundary one terminal column.
void Positions(RungPlacement& placement) {
  placement.x.resize(placement.width.size() + 1);
  placement.x[0] = 0;
  for (size_t c = 0; c < placement.width.size(); ++c) {
    placement.x[c + 1] = placement.x[c] + 1 + placement.width[c] + 2;
  }
}

}  // namespace

int64_t RungPlacement::PartWidth(const Part& part) const {
  return (part.first > 0 ? 1 : 0) + End(part) - Close(part.first) + 1 + (LastPart(part) ? 0 : 1);
}

void PlaceRung(const RungGrid& grid, int64_t maxWidth, RungPlacement& placement) {
  const int32_t widest = WidestColumn(maxWidth);
  placement.width.resize(grid.columnWidth.size());
  for (size_t c = 0; c < grid.columnWidth.size(); ++c) {
    placement.width[c] = std::min(grid.columnWidth[c], std::max(widest, grid.symbolWidth[c]));
  }
  placement.fill = 0;
  placement.fillAt = grid.fillBoundary;
  Positions(placement);
  placement.parts.clear();
  const int32_t columns = grid.columns;
  // The furthest boundary at or before each one that lies between blocks (depth 0).
  int32_t between = 0;
  std::vector<int32_t> lastBetween(static_cast<size_t>(columns) + 1);
  for (int32_t b = 0; b <= columns; ++b) {
    if (grid.depth[static_cast<size_t>(b)] == 0) between = b;
    lastBetween[static_cast<size_t>(b)] = between;
  }
  RungPlacement::Part part{0, std::min(columns, 1)};
  while (true) {
    while (part.last < columns && placement.PartWidth({part.first, part.last + 1}) <= maxWidth) ++part.last;
    if (part.last < columns && lastBetween[static_cast<size_t>(part.last)] > part.first) {
      part.last = lastBetween[static_cast<size_t>(part.last)];
    }
    placement.parts.push_back(part);
    if (part.last >= columns) break;
    part = {part.last, part.last + 1};
  }
  // An empty or very short rung is drawn a little wider, its outputs at the right rail.
  const RungPlacement::Part& last = placement.parts.back();
  placement.fillAt = std::max(grid.fillBoundary, last.first);
  placement.fill = std::max<int64_t>(0, std::min(kMinRungWidth, maxWidth) - placement.PartWidth(last));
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
