/*
 * Lays one rung out on a grid in three passes over a flat array of items. Flatten lists the nodes
 * in pre-order and sets comments aside; Measure sizes them bottom-up; Place assigns rows, columns
 * and nets top-down and records elements, wires, joints and links into RungGrid. Series children
 * sit side by side, joined by a chain of nets. Parallel children stack and share their block's in
 * and out nets. The helpers after Place give each glyph its texts, symbol width, class name and
 * whether it shows a count.
 */
#include "diagram/layout.h"

#include <algorithm>

#include "diagram/display_width.h"
#include "elements/arithmetic.h"
#include "elements/compare.h"
#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/lists.h"
#include "elements/move.h"
#include "elements/timers.h"

// kComment comes only from Classify; comments never become items.
enum class Shape : uint8_t { kLeaf, kSeries, kParallel, kComment };

// An index into items_; `parent` is an index too, -1 only for the rung at index 0.
struct RungLayout::Item {
  const ELEM* node;
  int32_t parent;
  Shape shape;
  Glyph glyph;
  // Acts on the power it receives and passes it on unchanged (a coil, MOVE, ADD, CTC), or is a
  // block holding only such elements: what stands at the right rail.
  bool output;
  // Counted by Flatten; Place compares `placed` against it to find the last series child.
  int32_t children = 0;
  // Width is in grid columns and height in rows. `lastHeight` is the height of a parallel block's
  // last child, used to end its joints.
  int32_t width = 0, height = 0, lastHeight = 0;
  // Nets number the wire pieces; the rung uses 0 for the left rail and 1 for the right.
  int32_t row = 0, column = 0, netIn = 0, netOut = 0;
  // While placing the children: where the next one goes, the net it starts on, how many
  // have been placed.
  int32_t cursor = 0, cursorNet = 0, placed = 0;
};

// Flatten's explicit stack; a default-constructed iterator in `next` marks the end of the
// children.
struct RungLayout::Frame {
  int32_t item;
  Children::Iterator next;
};

namespace {

struct Look {
  Shape shape;
  Glyph glyph;
};

// The return after the switch covers a kind value outside the listed enumerators.
Look Classify(const ELEM& node) {
  switch (node.kind()) {
    case Kind::kContacts: {
      const auto& contact = static_cast<const ELEM_CONTACTS&>(node);
      return {Shape::kLeaf, contact.Negated() ? Glyph::kNegatedContact : Glyph::kContact};
    }
    case Kind::kCoil: {
      // The same order of the flags as the coil's code: negated wins, then set-only.
      const auto& coil = static_cast<const ELEM_COIL&>(node);
      if (coil.Negated()) return {Shape::kLeaf, Glyph::kNegatedCoil};
      if (coil.SetOnly()) return {Shape::kLeaf, Glyph::kSetCoil};
      if (coil.ResetOnly()) return {Shape::kLeaf, Glyph::kResetCoil};
      return {Shape::kLeaf, Glyph::kCoil};
    }
    case Kind::kParallel: return {Shape::kParallel, Glyph::kOther};
    case Kind::kSeries: case Kind::kRung: return {Shape::kSeries, Glyph::kOther};
    case Kind::kComment: return {Shape::kComment, Glyph::kOther};
    case Kind::kTon: return {Shape::kLeaf, Glyph::kOnDelay};
    case Kind::kTof: return {Shape::kLeaf, Glyph::kOffDelay};
    case Kind::kRto: return {Shape::kLeaf, Glyph::kRetentive};
    case Kind::kCtc: return {Shape::kLeaf, Glyph::kCounter};
    case Kind::kCtu: return {Shape::kLeaf, Glyph::kUpCounter};
    case Kind::kCtd: return {Shape::kLeaf, Glyph::kDownCounter};
    case Kind::kRes: return {Shape::kLeaf, Glyph::kReset};
    case Kind::kTp: return {Shape::kLeaf, Glyph::kPulse};
    case Kind::kOneShotRising: return {Shape::kLeaf, Glyph::kRisingEdge};
    case Kind::kOneShotFalling: return {Shape::kLeaf, Glyph::kFallingEdge};
    case Kind::kMove: return {Shape::kLeaf, Glyph::kMove};
    case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
    case Kind::kNeq:
      return {Shape::kLeaf, Glyph::kCompare};
    case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod:
      return {Shape::kLeaf, Glyph::kArithmetic};
    case Kind::kOpen: return {Shape::kLeaf, Glyph::kOpen};
    case Kind::kShort: return {Shape::kLeaf, Glyph::kShort};
    case Kind::kTimer: case Kind::kProgram: case Kind::kList: case Kind::kTargetList:
    case Kind::kTarget: case Kind::kIoList: case Kind::kIo: case Kind::kInput: case Kind::kOutput:
    case Kind::kRelay:
      return {Shape::kLeaf, Glyph::kOther};  // never in a rung
  }
  return {Shape::kLeaf, Glyph::kOther};
}

// A 0.1 comment keeps its whole line, keyword included; the diagram shows only its words.
std::string_view CommentWords(std::string_view text) {
  // Example: "COMMENT hello" gives "hello", "COMMENT" gives an empty text, and "COMMENTS" is kept
  // whole because the next character is not a space.
  constexpr std::string_view kKeyword = "COMMENT";
  if (!text.starts_with(kKeyword)) return text;
  if (text.size() == kKeyword.size()) return {};
  return text[kKeyword.size()] == ' ' ? text.substr(kKeyword.size() + 1) : text;
}

// Measure combines these leaf flags upward, so a block counts as output only when every element in
// it is one.
bool IsOutput(Glyph glyph) {
  switch (glyph) {
    case Glyph::kCoil: case Glyph::kNegatedCoil: case Glyph::kSetCoil: case Glyph::kResetCoil:
    case Glyph::kMove: case Glyph::kArithmetic: case Glyph::kCounter: case Glyph::kReset:
      return true;
    default:
      return false;
  }
}

}  // namespace

RungLayout::RungLayout() = default;
RungLayout::~RungLayout() = default;

// Every grid list is cleared because Flatten and Place only append. The passes must run in this
// order: Measure needs the child counts from Flatten, and Place needs the sizes from Measure.
void RungLayout::Lay(const ELEM_RUNG& rung, RungGrid& grid) {
  grid.columnWidth.clear();
  grid.symbolWidth.clear();
  grid.depth.clear();
  grid.comments.clear();
  grid.elements.clear();
  grid.wires.clear();
  grid.joints.clear();
  grid.links.clear();
  Flatten(rung, grid);
  Measure();
  Place(grid);
}

// The rung's nodes in pre-order, comments aside: a node's descendants follow it, and
// siblings keep their order.
void RungLayout::Flatten(const ELEM_RUNG& rung, RungGrid& grid) {
  items_.clear();
  stack_.clear();
  // The rung is item 0, shaped as a series. Its output flag starts true and Measure clears it when
  // the rung has no children.
  items_.push_back({&rung, -1, Shape::kSeries, Glyph::kOther, true});
  stack_.push_back({0, rung.items.begin()});
  while (!stack_.empty()) {
    Frame& top = stack_.back();
    // The frame's children are used up.
    if (top.next == Children::Iterator()) {
      stack_.pop_back();
      continue;
    }
    const ELEM* node = *top.next;
    ++top.next;
    const int32_t parent = top.item;
    const Look look = Classify(*node);
    // Comments take no column and do not count as children.
    if (look.shape == Shape::kComment) {
      grid.comments.push_back(CommentWords(static_cast<const ELEM_COMMENT*>(node)->Text()));
      continue;
    }
    const auto index = static_cast<int32_t>(items_.size());
    const bool block = look.shape != Shape::kLeaf;
    // Blocks start as output; Measure ANDs in each child's flag.
    items_.push_back({node, parent, look.shape, look.glyph, block || IsOutput(look.glyph)});
    // The parent's index is always smaller, since parents are pushed first.
    ++items_[static_cast<size_t>(parent)].children;
    // `top` may have moved with the push below; it is not used again.
    if (block) stack_.push_back({index, static_cast<const ELEM_LIST*>(node)->items.begin()});
  }
}

// Sizes bottom-up: in reverse pre-order every node comes after all of its descendants.
void RungLayout::Measure() {
  // `i-- > 0` counts down without wrapping the unsigned index.
  for (size_t i = items_.size(); i-- > 0;) {
    Item& item = items_[i];
    switch (item.shape) {
      case Shape::kLeaf:
        item.width = 1;
        item.height = 1;
        break;
      case Shape::kSeries:
        // An empty series gets height 1 and keeps width 0; Place links its two nets instead of
        // drawing anything.
        item.height = std::max(item.height, 1);
        item.output = item.output && item.children > 0;
        break;
      case Shape::kParallel:
        // An empty parallel block becomes a one-cell "NO BRANCH" leaf that is not output.
        if (item.children == 0) {
          item.shape = Shape::kLeaf;
          item.glyph = Glyph::kNoBranch;
          item.width = 1;
          item.height = 1;
          item.output = false;
        } else {
          // Branches that are all empty still show as wires.
          item.width = std::max(item.width, 1);
        }
        break;
      case Shape::kComment:
        break;
    }
    // The rung has no parent to update.
    if (i == 0) break;
    Item& parent = items_[static_cast<size_t>(item.parent)];
    // A series sums its children's widths and takes the tallest height; a parallel block does the
    // reverse. Example: parallel branches of heights 2 and 1 give height 3 and lastHeight 1,
    // because the later child is met first.
    if (parent.shape == Shape::kSeries) {
      parent.width += item.width;
      parent.height = std::max(parent.height, item.height);
    } else {
      parent.width = std::max(parent.width, item.width);
      parent.height += item.height;
      if (parent.lastHeight == 0) parent.lastHeight = item.height;  // the last child comes first here
    }
    parent.output = parent.output && item.output;
  }
}

// Positions and nets top-down, in pre-order; every piece is recorded as its node is placed.
void RungLayout::Place(RungGrid& grid) {
  // Place: positions and nets come from each parent's cursor fields. New nets are numbered from 2,
  // after the two rails.
  Item& rung = items_[0];
  rung.netIn = 0;
  rung.netOut = 1;
  rung.cursorNet = 0;
  grid.rows = rung.height;
  grid.columns = rung.width;
  grid.nets = 2;
  grid.columnWidth.assign(static_cast<size_t>(rung.width), 0);
  grid.symbolWidth.assign(static_cast<size_t>(rung.width), 0);
  grid.depth.assign(static_cast<size_t>(rung.width) + 1, 0);
  // Weight is 16, plus the width plus 8 for each leaf, plus 8 for each block.
  grid.weight = 16;
  int32_t tailStart = -1;  // the first of the rung's trailing outputs
  for (size_t i = 1; i < items_.size(); ++i) {
    Item& item = items_[i];
    Item& parent = items_[static_cast<size_t>(item.parent)];
    if (parent.shape == Shape::kSeries) {
      item.row = parent.row;
      // Series children go left to right. Each takes a new out net except the last, which takes
      // the parent's. Example: three children between nets 0 and 1 get 0→2, 2→3 and 3→1.
      item.column = parent.column + parent.cursor;
      parent.cursor += item.width;
      item.netIn = parent.cursorNet;
      item.netOut = ++parent.placed == parent.children ? parent.netOut : grid.nets++;
      parent.cursorNet = item.netOut;
      // A zero-width child draws nothing, so a link joins its two nets.
      if (item.width == 0) grid.links.push_back({item.netIn, item.netOut});
      // Among the rung's own children, a non-output resets this to -1. It ends as the start of the
      // trailing run of outputs: for contact, coil, coil it is the first coil, and for contact,
      // coil, contact it is -1.
      if (item.parent == 0) tailStart = item.output ? (tailStart < 0 ? static_cast<int32_t>(i) : tailStart) : -1;
    } else {
      // Parallel children stack downward and all share the block's in and out nets.
      item.row = parent.row + parent.cursor;
      item.column = parent.column;
      parent.cursor += item.height;
      item.netIn = parent.netIn;
      item.netOut = parent.netOut;
      const int32_t end = parent.column + parent.width;
      // An empty branch is drawn as a wire across the block and shorts its in net to its out net.
      if (item.width == 0) {
        grid.wires.push_back({item.row, parent.column, end, parent.netIn});
        grid.links.push_back({parent.netIn, parent.netOut});
      } else if (item.width < parent.width) {
        grid.wires.push_back({item.row, item.column + item.width, end, parent.netOut});
      }
    }
    // This item's own children start on its in net.
    item.cursorNet = item.netIn;
    if (item.shape == Shape::kLeaf) {
      const GridElement& element =
          grid.elements.emplace_back(GridElement{item.node, item.glyph, item.row, item.column, item.netIn, item.netOut});
      DescribeElement(element, texts_);
      // A column is as wide as its widest label or symbol. texts_ is reused for each element.
      const int32_t width = std::max(DisplayWidth(texts_.label), SymbolWidth(item.glyph, texts_));
      int32_t& column = grid.columnWidth[static_cast<size_t>(item.column)];
      column = std::max(column, width);
      int32_t& symbol = grid.symbolWidth[static_cast<size_t>(item.column)];
      symbol = std::max(symbol, SymbolWidth(item.glyph, texts_));
      grid.weight += width + 8;
    } else {
      grid.weight += 8;
    }
    // Joints are drawn only for two or more branches. They run from the block's top row to the
    // last branch's top row; for row 0, height 3 and lastHeight 1, that is rows 0 to 2.
    if (item.shape == Shape::kParallel && item.children > 1) {
      const int32_t bottom = item.row + item.height - item.lastHeight;
      grid.joints.push_back({item.column, item.row, bottom, item.netIn, true});
      grid.joints.push_back({item.column + item.width, item.row, bottom, item.netOut, false});
      // Differences, summed below: the boundaries strictly inside the block are one deeper.
      ++grid.depth[static_cast<size_t>(item.column) + 1];
      --grid.depth[static_cast<size_t>(item.column + item.width)];
    }
  }
  // The running sum turns the differences into depths. Example: a block at column 1 with width 2
  // adds 1 at boundary 2 and removes it at 3, so only boundary 2 reads 1.
  for (size_t b = 1; b < grid.depth.size(); ++b) grid.depth[b] += grid.depth[b - 1];
  // An empty rung joins the left rail straight to the right.
  if (rung.width == 0) grid.links.push_back({0, 1});
  // With no trailing outputs, the fill starts at the last boundary on the right rail's net. For an
  // empty rung it uses net 0, which is linked to 1.
  if (tailStart >= 0) {
    grid.fillBoundary = items_[static_cast<size_t>(tailStart)].column;
    grid.fillNet = items_[static_cast<size_t>(tailStart)].netIn;
  } else {
    grid.fillBoundary = grid.columns;
    grid.fillNet = rung.width == 0 ? 0 : 1;
  }
}

// Contacts and coils are drawn as fixed symbols; everything else is drawn as a box around text.
bool IsBox(Glyph glyph) {
  switch (glyph) {
    case Glyph::kContact: case Glyph::kNegatedContact:
    case Glyph::kCoil: case Glyph::kNegatedCoil: case Glyph::kSetCoil: case Glyph::kResetCoil:
      return false;
    default:
      return true;
  }
}

int32_t SymbolWidth(Glyph glyph, const ElementTexts& texts) {
  // Example: the box text "TON 2s" is 6 columns, so the symbol takes 8; a contact or coil takes 3.
  return IsBox(glyph) ? DisplayWidth(texts.box) + 2 : 3;
}

// kOther and any value outside the enumerators fall through to "other".
std::string_view GlyphClass(Glyph glyph) {
  switch (glyph) {
    case Glyph::kContact: case Glyph::kNegatedContact: return "contact";
    case Glyph::kCoil: case Glyph::kNegatedCoil: case Glyph::kSetCoil: case Glyph::kResetCoil:
      return "coil";
    case Glyph::kOnDelay: case Glyph::kOffDelay: case Glyph::kRetentive: case Glyph::kPulse:
      return "timer";
    case Glyph::kCounter: case Glyph::kUpCounter: case Glyph::kDownCounter: return "counter";
    case Glyph::kReset: return "reset";
    case Glyph::kRisingEdge: case Glyph::kFallingEdge: return "oneshot";
    case Glyph::kMove: return "move";
    case Glyph::kCompare: return "compare";
    case Glyph::kArithmetic: return "arithmetic";
    case Glyph::kOpen: return "open";
    case Glyph::kShort: return "short";
    case Glyph::kNoBranch: return "nobranch";
    case Glyph::kOther: break;
  }
  return "other";
}

bool ShowsCount(Glyph glyph) {
  switch (glyph) {
    case Glyph::kOnDelay: case Glyph::kOffDelay: case Glyph::kRetentive: case Glyph::kPulse:
    case Glyph::kCounter: case Glyph::kUpCounter: case Glyph::kDownCounter:
    case Glyph::kArithmetic:
      return true;
    case Glyph::kContact: case Glyph::kNegatedContact: case Glyph::kCoil: case Glyph::kNegatedCoil:
    case Glyph::kSetCoil: case Glyph::kResetCoil: case Glyph::kRisingEdge: case Glyph::kFallingEdge:
    case Glyph::kMove: case Glyph::kCompare: case Glyph::kOpen: case Glyph::kShort:
    case Glyph::kReset: case Glyph::kNoBranch: case Glyph::kOther:
      return false;
  }
  return false;
}

// Example: 1'500'000 is at least one second, so the unit is 1'000'000. The fraction 500000 becomes
// "1500000", then "500000", then "5" after trimming, giving "1.5s". Likewise 250 gives "0.25ms".
std::string FormatDelay(int64_t microseconds) {
  const int64_t value = microseconds;
  const uint64_t magnitude = static_cast<uint64_t>(value < 0 ? -value : value);
  const bool seconds = magnitude >= 1'000'000;
  const uint64_t unit = seconds ? 1'000'000 : 1'000;
  std::string text = value < 0 ? "-" : "";
  text += std::to_string(magnitude / unit);
  uint64_t fraction = magnitude % unit;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction + unit);  // keeps the leading zeros
    digits.erase(0, 1);
    while (digits.back() == '0') digits.pop_back();
    text += '.';
    text += digits;
  }
  text += seconds ? "s" : "ms";
  return text;
}

// `label` is the text beside the element and `box` the text inside it. Both are cleared first
// because Place reuses one ElementTexts for every element.
void DescribeElement(const GridElement& element, ElementTexts& texts) {
  texts.label.clear();
  texts.box.clear();
  const ELEM& node = *element.node;
  switch (element.glyph) {
    case Glyph::kContact: case Glyph::kNegatedContact:
      texts.label = static_cast<const ELEM_CONTACTS&>(node).Name();
      break;
    case Glyph::kCoil: case Glyph::kNegatedCoil: case Glyph::kSetCoil: case Glyph::kResetCoil:
      texts.label = static_cast<const ELEM_COIL&>(node).Name();
      break;
    case Glyph::kOnDelay: case Glyph::kOffDelay: case Glyph::kRetentive: case Glyph::kPulse: {
      // A delay written as a time is shown as written ("2h"), a number of microseconds in
      // the unit that reads best.
      const auto& timer = static_cast<const ELEM_TIMER&>(node);
      texts.label = timer.name;
      texts.box.append(node.Marker()).append(" ");
      if (timer.delayText.empty()) {
        texts.box.append(FormatDelay(timer.delay));
      } else {
        texts.box.append(timer.delayText);
      }
      break;
    }
    case Glyph::kUpCounter: case Glyph::kDownCounter: {
      const auto& counter = static_cast<const ELEM_PRESET_COUNTER&>(node);
      texts.label = counter.Name();
      texts.box.append(node.Marker()).append(" ").append(std::to_string(counter.Preset()));
      break;
    }
    case Glyph::kReset:
      texts.label = static_cast<const ELEM_RES&>(node).Name();
      texts.box = node.Marker();
      break;
    // The box shows the counter's range, for example "CTC 0..9" when Max() is 9.
    case Glyph::kCounter: {
      const auto& counter = static_cast<const ELEM_CTC&>(node);
      texts.label = counter.Name();
      texts.box.append(node.Marker()).append(" 0..").append(std::to_string(counter.Max()));
      break;
    }
    case Glyph::kMove: {
      const auto& move = static_cast<const ELEM_MOVE&>(node);
      texts.label.append(move.Dest()).append(" := ").append(move.Src());
      texts.box = node.Marker();
      break;
    }
    case Glyph::kCompare: {
      const auto& compare = static_cast<const ELEM_COMPARE&>(node);
      texts.label.append(compare.Op1()).append(" ").append(RelationText(compare.Passes()));
      texts.label.append(" ").append(compare.Op2());
      texts.box = node.Marker();
      break;
    }
    case Glyph::kArithmetic: {
      const auto& math = static_cast<const ELEM_MATH&>(node);
      texts.label.append(math.Dest()).append(" := ").append(math.Op1()).append(" ");
      texts.label.append(OperatorText(math.Operation())).append(" ").append(math.Op2());
      texts.box = node.Marker();
      break;
    }
    case Glyph::kNoBranch:
      texts.box = "NO BRANCH";
      break;
    // Open, short, one-shot and other glyphs show only their marker.
    default:
      texts.box = node.Marker();
  }
}
