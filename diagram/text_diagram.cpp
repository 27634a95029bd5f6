/*
 * Draws each rung of a program as lines of text. Draw first lays out every rung to find the widest
 * one, caps that at the style's width, and uses the result as the right rail every rung shares.
 * For each rung, DrawRung turns the tree into a grid and a placement. Paint fills a Canvas holding
 * two lines per grid row, a name line over a wire line, and EmitPart prints each placed part as a
 * window onto that canvas. The canvas stores only which directions wire meets in each cell, so
 * crossing and joining wires become the right junction character when the line is written.
 */
#include "diagram/text_diagram.h"

#include <algorithm>
#include <string>
#include <vector>

#include "diagram/display_width.h"
#include "diagram/layout.h"
#include "diagram/placement.h"
#include "elements/lists.h"
#include "io/line_writer.h"

namespace {

// Each cell ORs these bits to record which neighbours its wire reaches, so the four bits form an
// index from 0 to 15 into kBox.
enum Link : uint8_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

// Stands in the cell after a wide character, which covers it.
constexpr char32_t kCovered = 0xFFFFFFFF;

// Picks 1 to 4 bytes by range; for example U+2502 (between 0x800 and 0x10000) gives 0xE2 0x94
// 0x82.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A user's text as printed: control characters as '?', a tab as a blank.
void AppendSafe(std::string& out, std::string_view text) {
  // NextCodePoint advances pos itself, which is why the loop has no increment.
  for (size_t pos = 0; pos < text.size();) {
    const char32_t cp = NextCodePoint(text, pos);
    AppendUtf8(out, cp == '\t' ? U' ' : IsControl(cp) ? U'?' : cp);
  }
}

// The wire character for the links met at one place.
char32_t WireChar(uint8_t links, bool unicode) {
  const bool vertical = (links & (kUp | kDown)) != 0;
  const bool horizontal = (links & (kLeft | kRight)) != 0;
  if (!unicode) return vertical && horizontal ? U'+' : vertical ? U'|' : U'-';
  static constexpr char32_t kBox[16] = {
      U' ',      U'\u2502', U'\u2502', U'\u2502',  // -, U, D, UD
      U'\u2500', U'\u2518', U'\u2510', U'\u2524',  // L, UL, DL, UDL
      U'\u2500', U'\u2514', U'\u250C', U'\u251C',  // R, UR, DR, UDR
      U'\u2500', U'\u2534', U'\u252C', U'\u253C',  // LR, ULR, DLR, UDLR
  };
  // The links index the table directly; for example kUp|kRight is 9, which gives U+2514, a corner
  // joining up and right.
  return kBox[links];
}

// The picture of one rung: characters and wire links per line and terminal column.
class Canvas {
 public:
  // Cells are stored row-major, lines × width, all zeroed; a cell with no character and no links
  // is empty.
  void Reset(int32_t lines, int64_t width) {
    width_ = width;
    cells_.assign(static_cast<size_t>(lines * width), 0);
    links_.assign(static_cast<size_t>(lines * width), 0);
  }
  // ORing lets a wire and a joint that reach the same cell combine into a tee or cross instead of
  // overwriting each other.
  void Link(int32_t line, int64_t x, uint8_t links) { links_[Index(line, x)] |= links; }
  // The end cells get only their inward link, so a wire that ends on a joint's column draws a
  // corner or tee rather than running past it.
  void Horizontal(int32_t line, int64_t from, int64_t to) {  // from < to
    Link(line, from, kRight);
    for (int64_t x = from + 1; x < to; ++x) Link(line, x, kLeft | kRight);
    Link(line, to, kLeft);
  }
  void Vertical(int64_t x, int32_t from, int32_t to) {  // from < to
    Link(from, x, kDown);
    for (int32_t line = from + 1; line < to; ++line) Link(line, x, kUp | kDown);
    Link(to, x, kUp);
  }
  // Writes `text` from `x` on; returns the terminal columns it took.
  int64_t Text(int32_t line, int64_t x, std::string_view text) {
    const int64_t start = x;
    for (size_t pos = 0; pos < text.size();) {
      char32_t cp = NextCodePoint(text, pos);
      if (cp == '\t' || IsControl(cp)) cp = U'?';
      const int32_t width = CodePointWidth(cp);
      if (width == 0) continue;  // a combining mark: dropped rather than misplaced
      cells_[Index(line, x++)] = cp;
      if (width == 2) cells_[Index(line, x++)] = kCovered;
    }
    return x - start;
  }
  char32_t Cell(int32_t line, int64_t x) const { return cells_[Index(line, x)]; }
  uint8_t Links(int32_t line, int64_t x) const { return links_[Index(line, x)]; }
  bool Empty(int32_t line, int64_t x) const { return Cell(line, x) == 0 && Links(line, x) == 0; }

 private:
  size_t Index(int32_t line, int64_t x) const { return static_cast<size_t>(line * width_ + x); }

  int64_t width_ = 0;
  std::vector<char32_t> cells_;
  std::vector<uint8_t> links_;
};

// One instance draws every rung in turn: the layout, grid, placement and canvas are overwritten by
// each DrawRung, and line_ is scratch space for one output line.
class TextDiagram {
 public:
  TextDiagram(const TextDiagramStyle& style, LineWriter& out) : style_(style), out_(out) {}

  void Draw(const ELEM_PROGRAM& program, std::string_view title);

 private:
  void DrawRung(const ELEM_RUNG& rung, int64_t number);
  void Header(int64_t number, size_t part);
  void Paint();
  void PaintElement(const GridElement& element);
  void EmitPart(const RungPlacement::Part& part);
  void EmitLine(int32_t line, const RungPlacement::Part& part, bool wireLine);
  bool Crosses(int32_t line, int64_t x) const;

  const TextDiagramStyle& style_;
  LineWriter& out_;
  RungLayout layout_;
  RungGrid grid_;
  RungPlacement placement_;
  Canvas canvas_;
  ElementTexts texts_;
  std::string line_;
  int64_t commonWidth_ = 0;
};

// Makes two passes over the items: the first lays out every rung only to measure and count them,
// and the second draws them.
void TextDiagram::Draw(const ELEM_PROGRAM& program, std::string_view title) {
  // The rungs share their right rail: first the widest rung, up to the page's width.
  int64_t widest = kMinRungWidth;
  int64_t rungs = 0;
  for (const ELEM* node : program.items) {
    const auto* rung = AsRung(node);
    if (rung == nullptr) continue;
    layout_.Lay(*rung, grid_);
    widest = std::max(widest, NaturalWidth(grid_));
    ++rungs;
  }
  // For example, rungs 50 and 95 columns wide on an 80-column page give 80; widest starts at
  // kMinRungWidth, so a narrow program still gets that width unless the page is narrower.
  commonWidth_ = std::min(widest, style_.width);
  line_.clear();
  AppendSafe(line_, title);
  out_.Put(line_).Put(" (").Put(std::to_string(rungs)).Put(rungs == 1 ? " rung)" : " rungs)").EndLine();
  int64_t number = 0;
  for (const ELEM* node : program.items) {
    const auto* rung = AsRung(node);
    // Only rungs take a number, so the numbering matches the count printed in the title line.
    if (rung != nullptr) DrawRung(*rung, ++number);
  }
}

// Prints, for example, "Rung 4, part 2 of 3, continued from part 1" (part is 0-based). Comments go
// on the first part only, and each further comment line is indented by the byte length of the
// prefix, which is plain ASCII at that point.
void TextDiagram::Header(int64_t number, size_t part) {
  const size_t parts = placement_.parts.size();
  line_ = "Rung " + std::to_string(number);
  if (parts > 1) {
    line_ += ", part " + std::to_string(part + 1) + " of " + std::to_string(parts);
    if (part > 0) line_ += ", continued from part " + std::to_string(part);
  }
  if (part == 0 && !grid_.comments.empty()) {
    line_ += ": ";
    const size_t indent = line_.size();
    for (size_t i = 0; i < grid_.comments.size(); ++i) {
      if (i > 0) {
        out_.Line(line_);
        line_.assign(indent, ' ');
      }
      AppendSafe(line_, grid_.comments[i]);
    }
  }
  out_.Line(line_);
}

// Each rung begins with a blank line. A rung not worth drawing keeps a single part so that Header
// prints no part count, and the message gives the size it would have taken: two lines per row, and
// one more column than the right rail's position.
void TextDiagram::DrawRung(const ELEM_RUNG& rung, int64_t number) {
  layout_.Lay(rung, grid_);
  PlaceRung(grid_, commonWidth_, style_.width, placement_);
  out_.EndLine();
  if (!WorthDrawing(grid_, placement_)) {
    placement_.parts.resize(1);
    Header(number, 0);
    out_.Put("(not drawn: its picture would take ").Put(std::to_string(grid_.rows * 2))
        .Put(" lines of ").Put(std::to_string(placement_.Open(grid_.columns) + 1))
        .Put(" columns; see the rung in the listing)").EndLine();
    return;
  }
  // The whole rung is painted once; each part only chooses which columns of the canvas to print.
  Paint();
  for (size_t part = 0; part < placement_.parts.size(); ++part) {
    if (part > 0) out_.EndLine();
    Header(number, part);
    EmitPart(placement_.parts[part]);
  }
}

void TextDiagram::Paint() {
  const int32_t lines = grid_.rows * 2;
  const int64_t right = placement_.Open(grid_.columns);
  canvas_.Reset(lines, right + 1);
  for (int32_t line = 0; line < lines; ++line) {
    canvas_.Link(line, 0, kUp | kDown);
    canvas_.Link(line, right, kUp | kDown);
  }
  if (placement_.fill > 0) {
    canvas_.Horizontal(1, placement_.Close(placement_.fillAt), placement_.Open(placement_.fillAt));
  }
  for (const GridElement& element : grid_.elements) PaintElement(element);
  for (const GridWire& wire : grid_.wires) {
    canvas_.Horizontal(wire.row * 2 + 1, placement_.Open(wire.from), placement_.Close(wire.to));
  }
  // A joint runs down its boundary's opening or closing column, from the top row's wire line to
  // the bottom row's.
  for (const GridJoint& joint : grid_.joints) {
    const int64_t x = joint.opening ? placement_.Open(joint.boundary) : placement_.Close(joint.boundary);
    canvas_.Vertical(x, joint.top * 2 + 1, joint.bottom * 2 + 1);
  }
}

// Gives the fixed three-column symbols; the Unicode contacts use tee characters so the wire
// appears to run into them. Box glyphs get an empty view here because PaintElement draws them
// itself.
std::string_view Symbol(Glyph glyph, bool unicode) {
  switch (glyph) {
    case Glyph::kContact: return unicode ? "\u2524 \u251C" : "[ ]";
    case Glyph::kNegatedContact: return unicode ? "\u2524/\u251C" : "[/]";
    case Glyph::kCoil: return "( )";
    case Glyph::kNegatedCoil: return "(/)";
    case Glyph::kSetCoil: return "(S)";
    case Glyph::kResetCoil: return "(R)";
    default: return {};
  }
}

// The symbol is centred in its cell: for a column width of 9 and a symbol width of 3, symbolStart
// is start+3. Wire runs from the column's opening to the symbol's first cell and from its last
// cell to the next closing. The symbol's characters overwrite those cells, and EmitLine prints a
// cell's character in preference to its links.
void TextDiagram::PaintElement(const GridElement& element) {
  DescribeElement(element, texts_);
  const int32_t nameLine = element.row * 2;
  const int32_t wireLine = nameLine + 1;
  const int64_t from = placement_.Open(element.column);
  const int64_t to = placement_.Close(element.column + 1);
  const int64_t start = placement_.CellStart(element.column);
  const int32_t width = grid_.columnWidth[static_cast<size_t>(element.column)];
  const int32_t symbolWidth = SymbolWidth(element.glyph, texts_);
  const int64_t symbolStart = start + (width - symbolWidth) / 2;
  canvas_.Horizontal(wireLine, from, symbolStart);
  canvas_.Horizontal(wireLine, symbolStart + symbolWidth - 1, to);
  // A box is an opening bracket, the box text from symbolStart+1, and a closing bracket at its
  // last column.
  if (IsBox(element.glyph)) {
    const bool unicode = style_.unicode;
    canvas_.Text(wireLine, symbolStart, unicode ? "\u2524" : "[");
    canvas_.Text(wireLine, symbolStart + 1, texts_.box);
    canvas_.Text(wireLine, symbolStart + symbolWidth - 1, unicode ? "\u251C" : "]");
  } else {
    canvas_.Text(wireLine, symbolStart, Symbol(element.glyph, style_.unicode));
  }
  canvas_.Text(nameLine, start + (width - DisplayWidth(texts_.label)) / 2, texts_.label);
}

// A row is kept only if some cell in its two lines is not empty. The rail column at the outer edge
// of the first and last part is skipped, since rails run down every line and would otherwise keep
// every row.
void TextDiagram::EmitPart(const RungPlacement::Part& part) {
  const int64_t from = placement_.Close(part.first);
  const int64_t to = placement_.Open(part.last);
  const bool first = part.first == 0;
  const bool last = placement_.LastPart(part);
  for (int32_t row = 0; row < grid_.rows; ++row) {
    // A row with nothing in this part but the rails is left out of it.
    bool used = false;
    for (int32_t line = row * 2; line <= row * 2 + 1 && !used; ++line) {
      for (int64_t x = from + (first ? 1 : 0); x <= to - (last ? 1 : 0) && !used; ++x) {
        used = !canvas_.Empty(line, x);
      }
    }
    if (!used) continue;
    EmitLine(row * 2, part, false);
    EmitLine(row * 2 + 1, part, true);
  }
}

// Whether the wire at a cut goes on through it: joined on both sides.
bool TextDiagram::Crosses(int32_t line, int64_t x) const {
  return (canvas_.Links(line, x) & (kLeft | kRight)) == (kLeft | kRight);
}

// A part after the first opens with a marker column ('>' or blank) so that its lines stay aligned.
// Covered cells are skipped because the wide character before them already took both columns, and
// trailing blanks are trimmed.
void TextDiagram::EmitLine(int32_t line, const RungPlacement::Part& part, bool wireLine) {
  const int64_t from = placement_.Close(part.first);
  const int64_t to = placement_.Open(part.last);
  const int64_t right = placement_.Open(grid_.columns);
  line_.clear();
  if (part.first > 0) line_ += wireLine && Crosses(line, from) ? '>' : ' ';
  for (int64_t x = from; x <= to; ++x) {
    const char32_t cp = canvas_.Cell(line, x);
    const uint8_t links = canvas_.Links(line, x);
    if (cp == kCovered) continue;
    if (cp != 0) {
      AppendUtf8(line_, cp);
    } else if (links == 0) {
      line_ += ' ';
    } else if ((x == 0 || x == right) && !style_.unicode) {
      line_ += '|';  // an ASCII rail stays straight where wires meet it
    } else {
      AppendUtf8(line_, WireChar(links, style_.unicode));
    }
  }
  if (!placement_.LastPart(part) && wireLine && Crosses(line, to)) line_ += '>';
  while (!line_.empty() && line_.back() == ' ') line_.pop_back();
  out_.Line(line_);
}

}  // namespace

// Each call builds a fresh TextDiagram, so no state carries over from one program to the next.
void DrawTextDiagram(const ELEM_PROGRAM& program, std::string_view title, const TextDiagramStyle& style,
                     LineWriter& out) {
  TextDiagram(style, out).Draw(program, title);
}
