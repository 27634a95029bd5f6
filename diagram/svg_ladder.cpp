#include "diagram/svg_ladder.h"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <string>

#include "diagram/display_width.h"
#include "diagram/page.h"
#include "elements/elem.h"
#include "elements/lists.h"

namespace {

// Pixels per terminal column of the text drawing, and per grid row.
constexpr int64_t kColumn = 8;
constexpr int64_t kRow = 40;
constexpr int64_t kTop = 4;
constexpr int64_t kBottom = 12;  // room for a count painted under a box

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
    case Glyph::kPulse: return "tp";
    case Glyph::kUpCounter: return "ctu";
    case Glyph::kDownCounter: return "ctd";
    case Glyph::kReset: return "res";
    case Glyph::kRisingEdge: return "osr";
    case Glyph::kFallingEdge: return "osf";
    case Glyph::kMove: return "move";
    // One symbol for several kinds: data-glyph names the kind (see GlyphNameOf).
    case Glyph::kCompare: return "compare";
    case Glyph::kArithmetic: return "arithmetic";
    case Glyph::kOpen: return "open";
    case Glyph::kShort: return "short";
    case Glyph::kNoBranch: return "no-branch";
    case Glyph::kOther: break;
  }
  return "other";
}

// The exact symbol: the glyph's name, or for the compares and the arithmetic, which share a
// box, the element's keyword in lower case ("equ", "grt", "add" ...).
std::string GlyphNameOf(const GridElement& element) {
  switch (element.glyph) {
    case Glyph::kCompare: case Glyph::kArithmetic: {
      std::string name(element.node->Marker());
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return name;
    }
    default:
      return std::string(GlyphName(element.glyph));
  }
}

}  // namespace

// Contacts and coils centred on (0, 0), where the wire meets them at their middle.
void SvgLadder::WriteSymbols(HtmlWriter& html) {
  html.Raw("<svg class=\"ladder-symbols\" width=\"0\" height=\"0\" aria-hidden=\"true\" ")
      .Raw("style=\"position:absolute\"><defs>")
      .Raw("<path id=\"ld-contact\" d=\"M-6 -9v18M6 -9v18\"/>")
      .Raw("<path id=\"ld-negated-contact\" d=\"M-6 -9v18M6 -9v18M-5 8L5 -8\"/>")
      .Raw("<path id=\"ld-coil\" d=\"M-5 -9A12 12 0 0 0 -5 9M5 -9A12 12 0 0 1 5 9\"/>")
      .Raw("<path id=\"ld-negated-coil\" d=\"M-5 -9A12 12 0 0 0 -5 9M5 -9A12 12 0 0 1 5 9M-4 7L4 -7\"/>")
      .Raw("</defs></svg>\n");
}

const RungGrid& SvgLadder::Lay(const ELEM_RUNG& rung, int64_t number) {
  number_ = number;
  layout_.Lay(rung, grid_);
  PlaceRung(grid_, kMaxColumns, placement_);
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
  // A joint belongs to its block: an opening one to the part after a cut there, a closing
  // one to the part before.
  for (size_t i = 0; i < grid_.joints.size(); ++i) {
    const GridJoint& joint = grid_.joints[i];
    const size_t part = joint.opening ? partOf(joint.boundary) : partOf(joint.boundary - 1);
    parts_[part].push_back({Piece::Type::kJoint, static_cast<int32_t>(i)});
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
  const int64_t railBottom = kTop + slots * kRow + 2;
  if (first || last) {
    html.Raw("<path class=\"rail\" d=\"");
    if (first) html.Raw("M").Int(Px(0)).Raw(" 2V").Int(railBottom);
    if (last) html.Raw("M").Int(Px(placement_.Open(grid_.columns))).Raw(" 2V").Int(railBottom);
    html.Raw("\"/>");
  }
  segments_.clear();
  if (last && placement_.fill > 0) {
    AddWire(Px(placement_.Close(placement_.fillAt)), Px(placement_.Open(placement_.fillAt)), wireY(0), grid_.fillNet);
  }
  const int64_t left = Px(placement_.Close(range.first));
  const int64_t right = Px(placement_.End(range));
  for (const Piece& piece : parts_[part]) {
    const auto index = static_cast<size_t>(piece.index);
    if (piece.type == Piece::Type::kWire) {
      const GridWire& wire = grid_.wires[index];
      AddWire(std::max(left, Px(placement_.Open(wire.from))), std::min(right, Px(placement_.Close(wire.to))),
              wireY(wire.row), wire.net);
    } else if (piece.type == Piece::Type::kJoint) {
      const GridJoint& joint = grid_.joints[index];
      const int64_t x = Px(joint.opening ? placement_.Open(joint.boundary) : placement_.Close(joint.boundary));
      segments_.push_back({joint.net, true, x, wireY(joint.top), x, wireY(joint.bottom)});
    } else {
      // An element's wire ends, from its boundaries to its symbol.
      const GridElement& element = grid_.elements[index];
      DescribeElement(element, texts_);
      const int64_t cx = SymbolCentre(element);
      const int64_t inner = SymbolHalfWidth(element);
      const int64_t y = wireY(element.row);
      AddWire(Px(placement_.Open(element.column)), cx - inner, y, element.netIn);
      AddWire(cx + inner, Px(placement_.Close(element.column + 1)), y, element.netOut);
    }
  }
  DrawWires(html);
  for (const Piece& piece : parts_[part]) {
    if (piece.type == Piece::Type::kElement) {
      DrawElement(html, grid_.elements[static_cast<size_t>(piece.index)], piece.index);
    }
  }
  // Continuation marks: an arrow where a row leaves this part and where it comes in.
  if ((!first && !crossing_[part].empty()) || (!last && !crossing_[part + 1].empty())) {
    html.Raw("<path class=\"cont\" d=\"");
    const auto arrow = [&](int64_t x, int64_t y) {
      html.Raw("M").Int(x - 3).Raw(" ").Int(y - 5).Raw("l5 5l-5 5");
    };
    if (!first) {
      for (int32_t row : crossing_[part]) arrow(Px(originX_), wireY(row));
    }
    if (!last) {
      for (int32_t row : crossing_[part + 1]) arrow(right + kColumn, wireY(row));
    }
    html.Raw("\"/>");
  }
  html.Raw("</svg>\n");
}

void SvgLadder::AddWire(int64_t x1, int64_t x2, int64_t y, int32_t net) {
  if (x2 > x1) segments_.push_back({net, false, x1, y, x2, y});
}

// One path per net: its horizontal wires row by row, pieces that meet joined, then its joints.
void SvgLadder::DrawWires(HtmlWriter& html) {
  std::sort(segments_.begin(), segments_.end(), [](const Segment& a, const Segment& b) {
    return std::tie(a.net, a.vertical, a.y1, a.x1) < std::tie(b.net, b.vertical, b.y1, b.x1);
  });
  for (size_t i = 0; i < segments_.size();) {
    const int32_t net = segments_[i].net;
    html.Raw("<path class=\"w\" data-net=\"").Int(net).Raw("\" d=\"");
    for (; i < segments_.size() && segments_[i].net == net; ++i) {
      Segment piece = segments_[i];
      if (piece.vertical) {
        html.Raw("M").Int(piece.x1).Raw(" ").Int(piece.y1).Raw("V").Int(piece.y2);
        continue;
      }
      while (i + 1 < segments_.size() && segments_[i + 1].net == net && !segments_[i + 1].vertical &&
             segments_[i + 1].y1 == piece.y1 && segments_[i + 1].x1 <= piece.x2) {
        piece.x2 = std::max(piece.x2, segments_[++i].x2);
      }
      html.Raw("M").Int(piece.x1).Raw(" ").Int(piece.y1).Raw("H").Int(piece.x2);
    }
    html.Raw("\"/>");
  }
}

int64_t SvgLadder::SymbolStart(const GridElement& element) const {
  const int32_t width = placement_.Width(element.column);
  return placement_.CellStart(element.column) + (width - SymbolWidth(element.glyph, texts_)) / 2;
}

// The middle of an element's symbol, in pixels; texts_ describes the element.
int64_t SvgLadder::SymbolCentre(const GridElement& element) const {
  const int64_t start = SymbolStart(element);
  const int64_t leftEdge = Px(start) - kColumn / 2;
  const int64_t rightEdge = Px(start + SymbolWidth(element.glyph, texts_) - 1) + kColumn / 2;
  return (leftEdge + rightEdge) / 2;
}

// Half the symbol's width where the wire meets it.
int64_t SvgLadder::SymbolHalfWidth(const GridElement& element) const {
  switch (element.glyph) {
    case Glyph::kContact: case Glyph::kNegatedContact: return 6;
    case Glyph::kCoil: case Glyph::kNegatedCoil: case Glyph::kSetCoil: case Glyph::kResetCoil: return 9;
    default: return SymbolWidth(element.glyph, texts_) * kColumn / 2 - 2;
  }
}

void SvgLadder::DrawElement(HtmlWriter& html, const GridElement& element, int32_t index) {
  DescribeElement(element, texts_);
  const auto row = static_cast<size_t>(element.row);
  const int64_t y = kTop + rowSlot_[row] * kRow + 29;
  const int64_t nameY = kTop + rowSlot_[row] * kRow + 13;
  const int64_t cx = SymbolCentre(element);
  html.Raw("<g class=\"el ").Raw(GlyphClass(element.glyph)).Raw("\" id=\"r").Int(number_).Raw("e").Int(index)
      .Raw("\" data-glyph=\"").Raw(GlyphNameOf(element)).Raw("\" data-name=\"").Text(texts_.label)
      .Raw("\" data-in=\"").Int(element.netIn).Raw("\" data-out=\"").Int(element.netOut).Raw("\">");
  switch (element.glyph) {
    case Glyph::kContact: case Glyph::kNegatedContact: case Glyph::kCoil: case Glyph::kNegatedCoil:
      html.Raw("<use class=\"s\" href=\"#ld-").Raw(GlyphName(element.glyph)).Raw("\" x=\"").Int(cx)
          .Raw("\" y=\"").Int(y).Raw("\"/>");
      break;
    case Glyph::kSetCoil: case Glyph::kResetCoil:
      html.Raw("<use class=\"s\" href=\"#ld-coil\" x=\"").Int(cx).Raw("\" y=\"").Int(y).Raw("\"/>")
          .Raw("<text class=\"cl\" x=\"").Int(cx).Raw("\" y=\"").Int(y + 4).Raw("\">")
          .Raw(element.glyph == Glyph::kSetCoil ? "S" : "R").Raw("</text>");
      break;
    default: {
      // A timer's or counter's box is taller: below its words, a line a run fills with its count.
      const int64_t inner = SymbolHalfWidth(element);
      const bool count = ShowsCount(element.glyph);
      html.Raw("<rect class=\"s\" x=\"").Int(cx - inner).Raw("\" y=\"").Int(y - (count ? 12 : 10))
          .Raw("\" width=\"").Int(2 * inner).Raw("\" height=\"").Int(count ? 24 : 20)
          .Raw("\" rx=\"2\"/><text class=\"bx\" x=\"").Int(cx).Raw("\" y=\"").Int(count ? y - 1 : y + 4)
          .Raw("\">").Text(texts_.box).Raw("</text>");
      if (count) {
        html.Raw("<text class=\"val\" x=\"").Int(cx).Raw("\" y=\"").Int(y + 9).Raw("\"></text>");
      }
    }
  }
  if (!texts_.label.empty()) {
    // A label longer than a part can hold is shortened in the middle; data-name keeps it whole.
    html.Raw("<text class=\"nm\" x=\"").Int(cx).Raw("\" y=\"").Int(nameY).Raw("\">")
        .Text(FitWidth(texts_.label, placement_.Width(element.column), "\u2026")).Raw("</text>");
  }
  html.Raw("</g>");
}
