// The one layout of a rung: from its element tree to a grid of rows and columns holding the
// elements, the wires between them and the joints where parallel branches meet, with the
// electrical node (net) each piece carries. The text and SVG renderers only draw this grid.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ELEM;
class ELEM_RUNG;

// How an element is drawn: one fixed symbol per kind, and per coil and contact flag.
enum class Glyph : uint8_t {
  kContact, kNegatedContact,
  kCoil, kNegatedCoil, kSetCoil, kResetCoil,
  kOnDelay, kOffDelay, kRetentive, kCounter,
  kRisingEdge, kFallingEdge, kMove, kCompare, kArithmetic,
  kOpen, kShort,
  kPulse, kUpCounter, kDownCounter, kReset,
  kNoBranch,  // a PARALLEL block without branches: no power passes it
  kOther,     // a node no rung should hold, drawn as a box with its keyword
};

// What an element shows: the label above its symbol (names, operands) and, for the symbols
// drawn as boxes, the words in the box ("TON 500ms").
struct ElementTexts {
  std::string label;
  std::string box;
};

struct GridElement {
  const ELEM* node;
  Glyph glyph;
  int32_t row, column;
  // The nets it joins. Nets are numbered per rung: 0 is the left rail, 1 the rung's end.
  int32_t netIn, netOut;
};

// A horizontal wire on a row, from the boundary before grid column `from` to the one before
// column `to` (boundary b lies between columns b-1 and b).
struct GridWire {
  int32_t row, from, to, net;
};

// A vertical joint on a boundary, from row `top` down to row `bottom`. An opening joint splits
// the power into a block's branches, a closing one gathers them.
struct GridJoint {
  int32_t boundary, top, bottom, net;
  bool opening;
};

// An empty branch or block: whatever powers net `from` powers net `to`.
struct GridLink {
  int32_t from, to;
};

struct RungGrid {
  int32_t rows = 1;
  int32_t columns = 0;
  int32_t nets = 2;
  // Terminal columns of each grid column's widest label or symbol, and of its widest symbol
  // alone (what the column cannot be narrower than when labels are shortened to fit a page).
  std::vector<int32_t> columnWidth;
  std::vector<int32_t> symbolWidth;
  // Per boundary (columns + 1 of them), how many parallel blocks of several branches hold it
  // inside: a cut there splits those blocks, a cut at depth 0 falls between blocks.
  std::vector<int32_t> depth;
  std::vector<std::string_view> comments;  // the rung's COMMENT lines, in order
  std::vector<GridElement> elements;       // in the tree's order, which is the power's order
  std::vector<GridWire> wires;
  std::vector<GridJoint> joints;
  std::vector<GridLink> links;
  // The boundary where a drawing wider than the rung adds wire on row 0, so the rung's
  // trailing outputs (coils, MOVE, arithmetic, CTC) stand at the right rail; the net of that
  // wire.
  int32_t fillBoundary = 0;
  int32_t fillNet = 0;
  // How much the rung has to show (its texts' widths plus a little per piece); a picture far
  // larger than this is not drawn, which keeps every drawing linear in its input.
  int64_t weight = 0;
};

// Lays out rungs one after another, reusing its buffers. The walk keeps its own stack, so a
// block nested thousands deep needs no deeper call stack than a flat rung.
class RungLayout {
 public:
  RungLayout();
  ~RungLayout();
  RungLayout(const RungLayout&) = delete;
  RungLayout& operator=(const RungLayout&) = delete;

  void Lay(const ELEM_RUNG& rung, RungGrid& grid);

  struct Item;
  struct Frame;

 private:
  void Flatten(const ELEM_RUNG& rung, RungGrid& grid);
  void Measure();
  void Place(RungGrid& grid);

  std::vector<Item> items_;
  std::vector<Frame> stack_;
  ElementTexts texts_;
};

// The label and box words of an element, into `texts` (its buffers reused).
void DescribeElement(const GridElement& element, ElementTexts& texts);
// Terminal columns of an element's symbol: a contact or coil takes 3, a box its words and two.
int32_t SymbolWidth(Glyph glyph, const ElementTexts& texts);
bool IsBox(Glyph glyph);
// The kind's CSS-friendly name, used by the SVG ("contact", "coil", "timer" ...).
std::string_view GlyphClass(Glyph glyph);
// A timer's delay, given in microseconds, in milliseconds below one second and in seconds
// from there ("500ms", "2s", "1.5s", "0.25ms").
std::string FormatDelay(int64_t microseconds);
// True for the glyphs whose boxes show a value of a run: the count of a timer or counter, the
// destination of an arithmetic element.
bool ShowsCount(Glyph glyph);
