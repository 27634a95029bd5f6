#include "diagram/svg_ladder.h"

#include <algorithm>
#include <string>

#include "diagram/display_width.h"
#include "diagram/page.h"
#include "elements/lists.h"

namespace {

// Pixels per terminal column of the text drawing, and per grid row.
constexpr int64_t kColumn = 8;
constexpr int64_t kRow = 40;
constexpr int64_t kTop = 4;
constexpr int64_t kBottom = 6;

std::string_view GlyphName(Glyph glyph) {
  switch (glyph) {
    case Glyph::kContact: return "contact";
    case Glyph::kNegatedContact: return "negated-contact";
    case Glyph::kCoil: return "coil";
    case Glyph::kNegatedCoil: return "negated-coil";
    case Glyph::kSetCoil: return "set-coil";
    case Glyph::kResetCoil: return "reset-coil";
    case Glyph::kOnDelay: return "ton";
    case Glyph::kOffDelay: return "tof";
    case Glyph::kRetentive: return "rto";
    case Glyph::kCounter: return "ctc";
    case Glyph::kRisingEdge: return "osr";
    case Glyph::kFallingEdge: return "osf";
    case Glyph::kMove: return "move";
    case Glyph::kCompare: return "equ";
    case Glyph::kOpen: return "open";
    case Glyph::kShort: return "short";
    case Glyph::kNoBranch: return "no-branch";
    case Glyph::kOther: break;
  }
  return "other";
}

// A horizontal wire from x1 to x2 at y, carrying `net`.
void Wire(HtmlWriter& html, int64_t x1, int64_t x2, int64_t y, int32_t net) {
  if (x2 <= x1) return;
  html.Raw("<path class=\"w\" data-net=\"").Int(net).Raw("\" d=\"M").Int(x1).Raw(" ").Int(y).Raw("H").Int(x2).Raw("\"/>");
}

}  // namespace

SvgLadder::SvgLadder(const ELEM_PROGRAM& program) {
  int64_t widest = kMinRungWidth;
  for (const ELEM* node : program.items) {
    if (const auto* rung = AsRung(node)) {
      layout_.Lay(*rung, grid_);
      widest = std::max(widest, NaturalWidth(grid_));
    }
  }
  commonWidth_ = std::min(widest, kMaxColumns);
}

const RungGrid& SvgLadder::Lay(const ELEM_RUNG& rung, int64_t number) {
  number_ = number;
  layout_.Lay(rung, grid_);
  PlaceRung(grid_, commonWidth_, kMaxColumns, placement_);
  return grid_;
}

int64_t SvgLadder::Px(int64_t x) const { return (x - originX_) * kColumn + kColumn / 2; }

void SvgLadder::SortIntoParts() {
  const size_t count = placement_.parts.size();
  parts_.resize(count);
  crossing_.resize(count);
  for (size_t p = 0; p < count; ++p) {
    parts_[p].clear();
    crossing_[p].clear();
  }
  partOfColumn_.assign(static_cast<size_t>(grid_.columns), 0);
  for (size_t p = 0; p < count; ++p) {
    for (int32_t c = placement_.parts[p].first; c < placement_.parts[p].last; ++c) {
      partOfColumn_[static_cast<size_t>(c)] = static_cast<int32_t>(p);
    }
  }
  const auto partOf = [&](int32_t column) { return static_cast<size_t>(partOfColumn_[static_cast<size_t>(column)]); };
  for (size_t i = 0; i < grid_.elements.size(); ++i) {
    parts_[partOf(grid_.elements[i].column)].push_back({Piece::Type::kElement, static_cast<int32_t>(i)});
  }
  for (size_t i = 0; i < grid_.wires.size(); ++i) {
    const GridWire& wire = grid_.wires[i];
    if (wire.to <= wire.from) continue;
    for (size_t p = partOf(wire.from); p <= partOf(wire.to - 1); ++p) {
      parts_[p].push_back({Piece::Type::kWire, static_cast<int32_t>(i)});
    }
  }
  for (size_t i = 0; i < grid_.joints.size(); ++i) {
    const int32_t b = grid_.joints[i].boundary;
    const size_t before = b > 0 ? partOf(b - 1) : 0;
    const size_t after = b < grid_.columns ? partOf(b) : before;
    parts_[before].push_back({Piece::Type::kJoint, static_cast<int32_t>(i)});
    if (after != before) parts_[after].push_back({Piece::Type::kJoint, static_cast<int32_t>(i)});
  }
  // A row crosses the cut before part p where a piece holds the last column before it and
  // one holds its first column.
  std::vector<uint8_t> side(static_cast<size_t>(grid_.rows), 0);
  for (size_t p = 1; p < count; ++p) {
    const int32_t first = placement_.parts[p].first;
    std::fill(side.begin(), side.end(), 0);
    const auto mark = [&](size_t part, int32_t column, uint8_t bit) {
      for (const Piece& piece : parts_[part]) {
        if (piece.type == Piece::Type::kElement) {
          const GridElement& e = grid_.elements[static_cast<size_t>(piece.index)];
          if (e.column == column) side[static_cast<size_t>(e.row)] |= bit;
        } else if (piece.type == Piece::Type::kWire) {
          const GridWire& w = grid_.wires[static_cast<size_t>(piece.index)];
          if (w.from <= column && column < w.to) side[static_cast<size_t>(w.row)] |= bit;
        }
      }
    };
    mark(p - 1, first - 1, 1);
    mark(p, first, 2);
    if (placement_.fill > 0 && placement_.fillAt == first) side[0] |= 2;
    for (size_t row = 0; row < side.size(); ++row) {
      if (side[row] == 3) crossing_[p].push_back(static_cast<int32_t>(row));
    }
  }
}

// Which rows the part shows, and where: rows holding nothing of it are left out.
void SvgLadder::PixelRows(size_t part) {
  rowSlot_.assign(static_cast<size_t>(grid_.rows), -1);
  const auto use = [&](int32_t row) { rowSlot_[static_cast<size_t>(row)] = 0; };
  for (const Piece& piece : parts_[part]) {
    const auto index = static_cast<size_t>(piece.index);
    switch (piece.type) {
      case Piece::Type::kElement: use(grid_.elements[index].row); break;
      case Piece::Type::kWire: use(grid_.wires[index].row); break;
      case Piece::Type::kJoint:
        for (int32_t row = grid_.joints[index].top; row <= grid_.joints[index].bottom; ++row) use(row);
        break;
    }
  }
  use(0);
  int32_t slot = 0;
  for (int32_t& row : rowSlot_) {
    if (row == 0) row = slot++;
  }
}

void SvgLadder::Draw(HtmlWriter& html) {
  SortIntoParts();
  for (size_t part = 0; part < placement_.parts.size(); ++part) DrawPart(html, part);
}

void SvgLadder::DrawPart(HtmlWriter& html, size_t part) {
  const RungPlacement::Part& range = placement_.parts[part];
  const bool first = range.first == 0;
  const bool last = placement_.LastPart(range);
  originX_ = placement_.Close(range.first) - (first ? 0 : 1);
  PixelRows(part);
  int32_t slots = 0;
  for (int32_t slot : rowSlot_) slots = std::max(slots, slot + 1);
  const auto wireY = [&](int32_t row) { return kTop + rowSlot_[static_cast<size_t>(row)] * kRow + 29; };
  // Shown a quarter larger than drawn, for reading; the page shrinks it where it has less room.
  const int64_t width = placement_.PartWidth(range) * kColumn;
  const int64_t height = kTop + slots * kRow + kBottom;
  html.Raw("<svg class=\"ladder\" data-rung=\"").Int(number_)
      .Raw("\" data-part=\"").Int(static_cast<int64_t>(part) + 1).Raw("\" viewBox=\"0 0 ").Int(width).Raw(" ")
      .Int(height).Raw("\" width=\"").Int(width * 5 / 4).Raw("\" height=\"").Int(height * 5 / 4).Raw("\">");
  html.Raw("<title>Rung ").Int(number_);
  if (placement_.parts.size() > 1) {
    html.Raw(", part ").Int(static_cast<int64_t>(part) + 1).Raw(" of ").Int(static_cast<int64_t>(placement_.parts.size()));
  }
  html.Raw("</title>");
  const int64_t railBottom = height - kBottom + 2;
  if (first) html.Raw("<path class=\"rail\" d=\"M").Int(Px(0)).Raw(" 2V").Int(railBottom).Raw("\"/>");
  if (last) {
    html.Raw("<path class=\"rail\" d=\"M").Int(Px(placement_.Open(grid_.columns))).Raw(" 2V").Int(railBottom)
        .Raw("\"/>");
  }
  if (last && placement_.fill > 0) {
    Wire(html, Px(placement_.Close(placement_.fillAt)), Px(placement_.Open(placement_.fillAt)), wireY(0),
         grid_.fillNet);
  }
  const int64_t left = Px(placement_.Close(range.first));
  const int64_t right = Px(placement_.Open(range.last));
  for (const Piece& piece : parts_[part]) {
    const auto index = static_cast<size_t>(piece.index);
    if (piece.type == Piece::Type::kElement) {
      DrawElement(html, grid_.elements[index], piece.index);
    } else if (piece.type == Piece::Type::kWire) {
      const GridWire& wire = grid_.wires[index];
      Wire(html, std::max(left, Px(placement_.Open(wire.from))), std::min(right, Px(placement_.Close(wire.to))),
           wireY(wire.row), wire.net);
    } else {
      const GridJoint& joint = grid_.joints[index];
      const int64_t x = Px(joint.opening ? placement_.Open(joint.boundary) : placement_.Close(joint.boundary));
      html.Raw("<path class=\"w\" data-net=\"").Int(joint.net).Raw("\" d=\"M").Int(x).Raw(" ")
          .Int(wireY(joint.top)).Raw("V").Int(wireY(joint.bottom)).Raw("\"/>");
    }
  }
  // Continuation marks: an arrow where a row leaves this part and where it comes in.
  const auto arrow = [&](int64_t x, int64_t y) {
    html.Raw("<path class=\"cont\" d=\"M").Int(x - 3).Raw(" ").Int(y - 5).Raw("L").Int(x + 2).Raw(" ").Int(y)
        .Raw("L").Int(x - 3).Raw(" ").Int(y + 5).Raw("\"/>");
  };
  if (!first) {
    for (int32_t row : crossing_[part]) arrow(Px(originX_), wireY(row));
  }
  if (!last) {
    for (int32_t row : crossing_[part + 1]) arrow(right + kColumn, wireY(row));
  }
  html.Raw("</svg>\n");
}

void SvgLadder::DrawElement(HtmlWriter& html, const GridElement& element, int32_t index) {
  DescribeElement(element, texts_);
  const auto row = static_cast<size_t>(element.row);
  const int64_t y = kTop + rowSlot_[row] * kRow + 29;
  const int64_t nameY = kTop + rowSlot_[row] * kRow + 13;
  const int32_t width = grid_.columnWidth[static_cast<size_t>(element.column)];
  const int32_t symbolWidth = SymbolWidth(element.glyph, texts_);
  const int64_t symbolStart = placement_.CellStart(element.column) + (width - symbolWidth) / 2;
  const int64_t leftEdge = Px(symbolStart) - kColumn / 2;
  const int64_t rightEdge = Px(symbolStart + symbolWidth - 1) + kColumn / 2;
  const int64_t cx = (leftEdge + rightEdge) / 2;
  html.Raw("<g class=\"el ").Raw(GlyphClass(element.glyph)).Raw("\" id=\"r").Int(number_).Raw("e").Int(index)
      .Raw("\" data-glyph=\"").Raw(GlyphName(element.glyph)).Raw("\" data-name=\"").Text(texts_.label)
      .Raw("\" data-in=\"").Int(element.netIn).Raw("\" data-out=\"").Int(element.netOut).Raw("\">");
  int64_t inner = 0;  // half the symbol's width where the wire meets it
  switch (element.glyph) {
    case Glyph::kContact: case Glyph::kNegatedContact:
      inner = 6;
      html.Raw("<path class=\"s\" d=\"M").Int(cx - 6).Raw(" ").Int(y - 9).Raw("v18M").Int(cx + 6).Raw(" ")
          .Int(y - 9).Raw("v18");
      if (element.glyph == Glyph::kNegatedContact) {
        html.Raw("M").Int(cx - 5).Raw(" ").Int(y + 8).Raw("L").Int(cx + 5).Raw(" ").Int(y - 8);
      }
      html.Raw("\"/>");
      break;
    case Glyph::kCoil: case Glyph::kNegatedCoil: case Glyph::kSetCoil: case Glyph::kResetCoil:
      inner = 9;
      html.Raw("<path class=\"s\" d=\"M").Int(cx - 5).Raw(" ").Int(y - 9).Raw("A12 12 0 0 0 ").Int(cx - 5)
          .Raw(" ").Int(y + 9).Raw("M").Int(cx + 5).Raw(" ").Int(y - 9).Raw("A12 12 0 0 1 ").Int(cx + 5)
          .Raw(" ").Int(y + 9);
      if (element.glyph == Glyph::kNegatedCoil) {
        html.Raw("M").Int(cx - 4).Raw(" ").Int(y + 7).Raw("L").Int(cx + 4).Raw(" ").Int(y - 7);
      }
      html.Raw("\"/>");
      if (element.glyph == Glyph::kSetCoil || element.glyph == Glyph::kResetCoil) {
        html.Raw("<text class=\"cl\" x=\"").Int(cx).Raw("\" y=\"").Int(y + 4).Raw("\">")
            .Raw(element.glyph == Glyph::kSetCoil ? "S" : "R").Raw("</text>");
      }
      break;
    default:
      inner = (rightEdge - leftEdge) / 2 - 2;
      html.Raw("<rect class=\"s\" x=\"").Int(cx - inner).Raw("\" y=\"").Int(y - 10).Raw("\" width=\"")
          .Int(2 * inner).Raw("\" height=\"20\" rx=\"2\"/><text class=\"bx\" x=\"").Int(cx).Raw("\" y=\"")
          .Int(y + 4).Raw("\">").Text(texts_.box).Raw("</text>");
  }
  Wire(html, Px(placement_.Open(element.column)), cx - inner, y, element.netIn);
  Wire(html, cx + inner, Px(placement_.Close(element.column + 1)), y, element.netOut);
  if (!texts_.label.empty()) {
    html.Raw("<text class=\"nm\" x=\"").Int(cx).Raw("\" y=\"").Int(nameY).Raw("\">").Text(texts_.label)
        .Raw("</text>");
  }
  html.Raw("</g>");
}
