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
    case Glyph::kRisingEdge: return "osr";
    case Glyph::kFallingEdge: return "osf";
    case Glyph::kMove: return "move";
    // One symbol for several kinds: data-glyph names the kind (see GlyphNameOf).
    case Glyph::kCompare: return "compare";
    case Glyph::kArithmetic: return "arithmetic";
    case Glyph::kOpen: return "open";
    case Glyph::kShort: return "short";
    case Glyph::kPulse: return "tp";
    case Glyph::kUpCounter: return "ctu";
    case Glyph::kDownCounter: return "ctd";
    case Glyph::kReset: return "res";
    case Glyph::kNoBranch: return "no-branch";
    case Glyph::kOther: break;
  }
  return "other";
}

// The symbol of the page's symbols that a glyph places, and the letter written in it; a glyph
// without one is drawn as a box with its words.
struct PlacedSymbol {
  std::string_view symbol, letter;
};
PlacedSymbol SymbolOf(Glyph glyph) {
  switch (glyph) {
    case Glyph::kContact: case Glyph::kNegatedContact: case Glyph::kCoil: case Glyph::kNegatedCoil:
      return {GlyphName(glyph), ""};
    case Glyph::kSetCoil: return {"coil", "S"};
    case Glyph::kResetCoil: return {"coil", "R"};
    case Glyph::kOnDelay: case Glyph::kOffDelay: case Glyph::kRetentive: case Glyph::kCounter:
    case Glyph::kRisingEdge: case Glyph::kFallingEdge: case Glyph::kMove: case Glyph::kCompare:
    case Glyph::kArithmetic: case Glyph::kOpen: case Glyph::kShort: case Glyph::kPulse:
    case Glyph::kUpCounter: case Glyph::kDownCounter: case Glyph::kReset: case Glyph::kNoBranch:
    case Glyph::kOther:
      break;
  }
  return {"", ""};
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

const RungGrid& SvgLadder::Lay(const ELEM_RUNG& rung) {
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

void SvgLadder::Describe(HtmlWriter& html) {
  SortIntoParts();
  html.Raw("[");
  for (size_t part = 0; part < placement_.parts.size(); ++part) {
    if (part > 0) html.Raw(",");
    DescribePart(html, part);
  }
  html.Raw("]");
}

namespace {

// Pieces of a path's d attribute, which holds only numbers and commands (no quoting needed).
void MoveTo(std::string& d, int64_t x, int64_t y) {
  d.append("M").append(std::to_string(x)).append(" ").append(std::to_string(y));
}

}  // namespace

// [width, height, rails, wires, elements, continuation marks]: see kLadderDrawScript.
void SvgLadder::DescribePart(HtmlWriter& html, size_t part) {
  const RungPlacement::Part& range = placement_.parts[part];
  const bool first = range.first == 0;
  const bool last = placement_.LastPart(range);
  originX_ = placement_.Close(range.first) - (first ? 0 : 1);
  PixelRows(part);
  int32_t slots = 0;
  for (int32_t slot : rowSlot_) slots = std::max(slots, slot + 1);
  const auto wireY = [&](int32_t row) { return kTop + rowSlot_[static_cast<size_t>(row)] * kRow + 29; };
  const int64_t width = placement_.PartWidth(range) * kColumn;
  const int64_t height = kTop + slots * kRow + kBottom;
  html.Raw("[").Int(width).Raw(",").Int(height).Raw(",\"");
  const int64_t railBottom = kTop + slots * kRow + 2;
  path_.clear();
  if (first) MoveTo(path_, Px(0), 2), path_.append("V").append(std::to_string(railBottom));
  if (last) MoveTo(path_, Px(placement_.Open(grid_.columns)), 2), path_.append("V").append(std::to_string(railBottom));
  html.Raw(path_).Raw("\",");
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
      ::DescribeElement(element, texts_);
      const int64_t cx = SymbolCentre(element);
      const int64_t inner = SymbolHalfWidth(element);
      const int64_t y = wireY(element.row);
      AddWire(Px(placement_.Open(element.column)), cx - inner, y, element.netIn);
      AddWire(cx + inner, Px(placement_.Close(element.column + 1)), y, element.netOut);
    }
  }
  DescribeWires(html);
  html.Raw(",[");
  bool any = false;
  for (const Piece& piece : parts_[part]) {
    if (piece.type != Piece::Type::kElement) continue;
    html.Raw(any ? "," : "");
    any = true;
    DescribeElement(html, grid_.elements[static_cast<size_t>(piece.index)], piece.index);
  }
  html.Raw("],\"");
  // Continuation marks: an arrow where a row leaves this part and where it comes in.
  path_.clear();
  const auto arrow = [&](int64_t x, int64_t y) { MoveTo(path_, x - 3, y - 5), path_.append("l5 5l-5 5"); };
  if (!first) {
    for (int32_t row : crossing_[part]) arrow(Px(originX_), wireY(row));
  }
  if (!last) {
    for (int32_t row : crossing_[part + 1]) arrow(right + kColumn, wireY(row));
  }
  html.Raw(path_).Raw("\"]");
}

void SvgLadder::AddWire(int64_t x1, int64_t x2, int64_t y, int32_t net) {
  if (x2 > x1) segments_.push_back({net, false, x1, y, x2, y});
}

// One path per net: its horizontal wires row by row, pieces that meet joined, then its joints;
// as [net, "d", net, "d", ...].
void SvgLadder::DescribeWires(HtmlWriter& html) {
  std::sort(segments_.begin(), segments_.end(), [](const Segment& a, const Segment& b) {
    return std::tie(a.net, a.vertical, a.y1, a.x1) < std::tie(b.net, b.vertical, b.y1, b.x1);
  });
  html.Raw("[");
  bool first = true;
  for (size_t i = 0; i < segments_.size();) {
    const int32_t net = segments_[i].net;
    path_.clear();
    for (; i < segments_.size() && segments_[i].net == net; ++i) {
      Segment piece = segments_[i];
      if (piece.vertical) {
        MoveTo(path_, piece.x1, piece.y1), path_.append("V").append(std::to_string(piece.y2));
        continue;
      }
      while (i + 1 < segments_.size() && segments_[i + 1].net == net && !segments_[i + 1].vertical &&
             segments_[i + 1].y1 == piece.y1 && segments_[i + 1].x1 <= piece.x2) {
        piece.x2 = std::max(piece.x2, segments_[++i].x2);
      }
      MoveTo(path_, piece.x1, piece.y1), path_.append("H").append(std::to_string(piece.x2));
    }
    html.Raw(first ? "" : ",").Int(net).Raw(",\"").Raw(path_).Raw("\"");
    first = false;
  }
  html.Raw("]");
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

// [glyph, index, x, y, net in, net out, label, shown label or 0 when it is the label, and for a
// box its words, half its width and, for a box of several kinds, the element's own]: x and y
// are where the wire meets the symbol's middle.
void SvgLadder::DescribeElement(HtmlWriter& html, const GridElement& element, int32_t index) {
  ::DescribeElement(element, texts_);
  const int64_t y = kTop + rowSlot_[static_cast<size_t>(element.row)] * kRow + 29;
  html.Raw("[").Int(static_cast<int64_t>(element.glyph)).Raw(",").Int(index).Raw(",").Int(SymbolCentre(element))
      .Raw(",").Int(y).Raw(",").Int(element.netIn).Raw(",").Int(element.netOut).Raw(",").JsonString(texts_.label);
  // A label longer than a part can hold is shortened in the middle; data-name keeps it whole.
  const std::string shown = FitWidth(texts_.label, placement_.Width(element.column), "\u2026");
  const bool box = SymbolOf(element.glyph).symbol.empty();
  if (shown != texts_.label || box) {
    html.Raw(",");
    if (shown != texts_.label) {
      html.JsonString(shown);
    } else {
      html.Raw("0");
    }
  }
  if (box) html.Raw(",").JsonString(texts_.box).Raw(",").Int(SymbolHalfWidth(element));
  // A box that several kinds share is named by the element's own kind.
  if (const std::string name = GlyphNameOf(element); box && name != GlyphName(element.glyph)) {
    html.Raw(",").JsonString(name);
  }
  html.Raw("]");
}

void SvgLadder::WriteGlyphs(HtmlWriter& html) {
  html.Raw("[");
  for (int glyph = 0; glyph <= static_cast<int>(Glyph::kOther); ++glyph) {
    const auto g = static_cast<Glyph>(glyph);
    const PlacedSymbol placed = SymbolOf(g);
    html.Raw(glyph > 0 ? ",[" : "[").JsonString(GlyphName(g)).Raw(",").JsonString(GlyphClass(g)).Raw(",")
        .JsonString(placed.symbol).Raw(",").JsonString(placed.letter).Raw(",").Int(ShowsCount(g) ? 1 : 0)
        .Raw("]");
  }
  html.Raw("]");
}

// Builds the SVG of every rung as HTML text and hands it to the browser's parser at once,
// which is far quicker than making the elements one by one.
const std::string_view kLadderDrawScript = R"js(
const drawLadders = data => {
  const esc = escapeHtml;
  const out = [];
  data.rungs.forEach(([nets, links, comments, from, to, parts], r) => {
    const n = r + 1;
    out.push('<figure class="rung" id="rung-', n, '" data-nets="', nets, '" data-links="', links,
             '">\n<figcaption><b>Rung ', n, "</b>");
    for (const c of comments) out.push('<span class="cmt">', esc(c), "</span>");
    if (from > 0) out.push('<a class="ll" href="#listing-rung-', n, '">listing lines ', from, "\u2013", to, "</a>");
    out.push("</figcaption>\n");
    if (!parts) out.push('<p class="note">Not drawn: its picture would be far larger than the rung; see its listing.</p>\n');
    // Each part is shown a quarter larger than drawn, for reading; the page shrinks it where
    // it has less room.
    (parts || []).forEach(([w, h, rails, wires, elements, marks], p) => {
      out.push('<svg class="ladder" data-rung="', n, '" data-part="', p + 1, '" viewBox="0 0 ', w, " ", h,
               '" width="', Math.floor(w * 5 / 4), '" height="', Math.floor(h * 5 / 4), '"><title>Rung ', n,
               parts.length > 1 ? ", part " + (p + 1) + " of " + parts.length : "", "</title>");
      if (rails) out.push('<path class="rail" d="', rails, '"/>');
      for (let i = 0; i < wires.length; i += 2) out.push('<path class="w" data-net="', wires[i], '" d="', wires[i + 1], '"/>');
      for (const [glyph, index, x, y, netIn, netOut, label, shown, box, half, own] of elements) {
        const [name, kind, symbol, letter, count] = data.glyphs[glyph];
        out.push('<g class="el ', kind, '" id="r', n, "e", index, '" data-glyph="', esc(own || name), '" data-name="', esc(label),
                 '" data-in="', netIn, '" data-out="', netOut, '">');
        if (symbol) {
          out.push('<use class="s" href="#ld-', symbol, '" x="', x, '" y="', y, '"/>');
          if (letter) out.push('<text class="cl" x="', x, '" y="', y + 4, '">', letter, "</text>");
        } else if (count) {
          // A box that shows a run's value is taller: below its words, a line a run fills.
          out.push('<rect class="s" x="', x - half, '" y="', y - 12, '" width="', 2 * half, '" height="24" rx="2"/>',
                   '<text class="bx" x="', x, '" y="', y - 1, '">', esc(box), "</text>",
                   '<text class="val" x="', x, '" y="', y + 9, '"></text>');
        } else {
          out.push('<rect class="s" x="', x - half, '" y="', y - 10, '" width="', 2 * half, '" height="20" rx="2"/>',
                   '<text class="bx" x="', x, '" y="', y + 4, '">', esc(box), "</text>");
        }
        if (label) out.push('<text class="nm" x="', x, '" y="', y - 16, '">', esc(shown || label), "</text>");
        out.push("</g>");
      }
      if (marks) out.push('<path class="cont" d="', marks, '"/>');
      out.push("</svg>\n");
    });
    out.push("</figure>\n");
  });
  return out.join("");
};
)js";
