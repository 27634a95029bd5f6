// The layout of rungs into grids (rows, columns, joints, nets), on its own: series,
// nested parallels, empty branches, long names, and nesting a thousand deep on a small stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "diagram/display_width.h"
#include "diagram/layout.h"
#include "diagram/page.h"
#include "diagram/placement.h"
#include "diagram/program_page.h"
#include "diagram/text_diagram.h"
#include "elements/lists.h"
#include "random_ladder.h"
#include "test_support.h"

namespace {

// A project holding `rungs` (0.1 lines) after a minimal target.
class Ladder {
 public:
  explicit Ladder(const std::string& rungs) {
    EXPECT_TRUE(project.Load("Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nCYCLE=10000\nPROGRAM\n" + rungs));
  }
  const ELEM_RUNG& Rung(size_t index) const {
    return static_cast<const ELEM_RUNG&>(*project.plc.Program().items[index]);
  }
  RungGrid Lay(size_t index = 0) {
    RungGrid grid;
    layout.Lay(Rung(index), grid);
    return grid;
  }
  std::string Text(int64_t width = 80, bool unicode = false) {
    StringSink sink;
    {
      LineWriter out(sink, LineWriter::LineEnd::kLf);
      DrawTextDiagram(project.plc.Program(), "t.ld", {unicode, width}, out);
    }
    return sink.text;
  }

  LoadedProject project;
  RungLayout layout;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Cell {
  Glyph glyph;
  int32_t row, column;
  bool operator==(const Cell&) const = default;
};

std::vector<Cell> Cells(const RungGrid& grid) {
  std::vector<Cell> cells;
  for (const GridElement& e : grid.elements) cells.push_back({e.glyph, e.row, e.column});
  return cells;
}

TEST(DiagramLayout, SeriesFillsOneRowAndChainsItsNets) {
  Ladder ladder("RUNG\nCONTACTS Xstart 0\nCONTACTS Xstop 1\nCOIL Ymotor 0 0 0\nEND\n");
  const RungGrid grid = ladder.Lay();
  EXPECT_EQ(grid.rows, 1);
  EXPECT_EQ(grid.columns, 3);
  EXPECT_EQ(Cells(grid), (std::vector<Cell>{{Glyph::kContact, 0, 0}, {Glyph::kNegatedContact, 0, 1},
                                            {Glyph::kCoil, 0, 2}}));
  // Left rail (0) to the rung's end (1) through two nets of its own.
  EXPECT_EQ(grid.elements[0].netIn, 0);
  EXPECT_EQ(grid.elements[0].netOut, grid.elements[1].netIn);
  EXPECT_EQ(grid.elements[1].netOut, grid.elements[2].netIn);
  EXPECT_EQ(grid.elements[2].netOut, 1);
  EXPECT_EQ(grid.nets, 4);
  EXPECT_TRUE(grid.wires.empty());
  EXPECT_TRUE(grid.joints.empty());
  // Columns as wide as their names (a symbol is 3 wide); the coil stands at the right rail.
  EXPECT_EQ(grid.columnWidth, (std::vector<int32_t>{6, 5, 6}));
  EXPECT_EQ(grid.fillBoundary, 2);
}

TEST(DiagramLayout, ParallelInSeriesInParallel) {
  Ladder ladder(
      "RUNG\nPARALLEL\nSERIES\nCONTACTS Xa 0\nPARALLEL\nCONTACTS Xb 0\nCONTACTS Xc 0\nEND\nEND\n"
      "CONTACTS Xd 0\nEND\nCOIL Y 0 0 0\nEND\n");
  const RungGrid grid = ladder.Lay();
  EXPECT_EQ(grid.rows, 3);
  EXPECT_EQ(grid.columns, 3);
  EXPECT_EQ(Cells(grid), (std::vector<Cell>{{Glyph::kContact, 0, 0}, {Glyph::kContact, 0, 1},
                                            {Glyph::kContact, 1, 1}, {Glyph::kContact, 2, 0},
                                            {Glyph::kCoil, 0, 2}}));
  // The outer block spans rows 0 to 2 on boundaries 0 and 2, the inner one rows 0 to 1 on
  // boundaries 1 and 2.
  std::vector<std::tuple<int32_t, int32_t, int32_t, bool>> joints;
  for (const GridJoint& j : grid.joints) joints.emplace_back(j.boundary, j.top, j.bottom, j.opening);
  EXPECT_EQ(joints, (decltype(joints){{0, 0, 2, true}, {2, 0, 2, false}, {1, 0, 1, true}, {2, 0, 1, false}}));
  // The short branch is carried to the closing joint by a wire on its row.
  ASSERT_EQ(grid.wires.size(), 1u);
  EXPECT_EQ(grid.wires[0].row, 2);
  EXPECT_EQ(grid.wires[0].from, 1);
  EXPECT_EQ(grid.wires[0].to, 2);
  // Branches share their block's nets: Xb and Xc, and Xd with the whole upper branch.
  const auto& e = grid.elements;
  EXPECT_EQ(e[1].netIn, e[2].netIn);
  EXPECT_EQ(e[1].netOut, e[2].netOut);
  EXPECT_EQ(e[3].netIn, 0);
  EXPECT_EQ(e[3].netOut, e[1].netOut);
  EXPECT_EQ(e[4].netIn, e[3].netOut);
  EXPECT_EQ(grid.wires[0].net, e[3].netOut);
}

TEST(DiagramLayout, EmptyBranchesAndBlocks) {
  Ladder ladder(
      "RUNG\nPARALLEL\nSERIES\nEND\nCONTACTS Xkey 0\nEND\nCOIL Ya 0 0 0\nEND\n"
      "RUNG\nPARALLEL\nSERIES\nEND\nSERIES\nCOMMENT only a note\nEND\nEND\nEND\n"
      "RUNG\nCONTACTS Xa 0\nPARALLEL\nEND\nEND\n"
      "RUNG\nEND\n");
  {
    // The empty branch is a wire across the block that links its two nets.
    const RungGrid grid = ladder.Lay(0);
    EXPECT_EQ(grid.rows, 2);
    EXPECT_EQ(Cells(grid), (std::vector<Cell>{{Glyph::kContact, 1, 0}, {Glyph::kCoil, 0, 1}}));
    ASSERT_EQ(grid.wires.size(), 1u);
    EXPECT_EQ(grid.wires[0].row, 0);
    EXPECT_EQ(grid.wires[0].from, 0);
    EXPECT_EQ(grid.wires[0].to, 1);
    ASSERT_EQ(grid.links.size(), 1u);
    EXPECT_EQ(grid.links[0].from, 0);
    EXPECT_EQ(grid.links[0].to, grid.elements[0].netOut);
  }
  {
    // Branches all empty: still one column wide, two wires; the note goes above the rung.
    const RungGrid grid = ladder.Lay(1);
    EXPECT_EQ(grid.columns, 1);
    EXPECT_EQ(grid.rows, 2);
    EXPECT_TRUE(grid.elements.empty());
    EXPECT_EQ(grid.wires.size(), 2u);
    EXPECT_EQ(grid.comments, (std::vector<std::string_view>{"only a note"}));
  }
  {
    // A block without branches passes no power: it has a symbol of its own.
    const RungGrid grid = ladder.Lay(2);
    EXPECT_EQ(Cells(grid), (std::vector<Cell>{{Glyph::kContact, 0, 0}, {Glyph::kNoBranch, 0, 1}}));
  }
  {
    // An empty rung: no column; its wire is the fill between the rails.
    const RungGrid grid = ladder.Lay(3);
    EXPECT_EQ(grid.columns, 0);
    EXPECT_EQ(grid.rows, 1);
    EXPECT_EQ(grid.links.size(), 1u);
    EXPECT_EQ(grid.fillBoundary, 0);
  }
}

TEST(DiagramLayout, OnlyTrailingOutputsStandAtTheRightRail) {
  Ladder ladder(
      "RUNG\nCONTACTS Xa 0\nCOIL Y1 0 0 0\nCONTACTS Xb 0\nPARALLEL\nCOIL Y2 0 0 0\nMOVE V 1\nEND\nCTC C 5\nEND\n"
      "RUNG\nCONTACTS Xa 0\nPARALLEL\nCOIL Y1 0 0 0\nSERIES\nCONTACTS Xb 0\nCOIL Y2 0 0 0\nEND\nEND\nEND\n"
      "RUNG\nCOIL Y 0 0 0\nEND\n");
  EXPECT_EQ(ladder.Lay(0).fillBoundary, 3);  // the block of outputs and the counter
  EXPECT_EQ(ladder.Lay(1).fillBoundary, 3);  // a contact in the block: wire at the end
  EXPECT_EQ(ladder.Lay(2).fillBoundary, 0);
}

TEST(DiagramLayout, VeryLongNamesAreShortenedInTheMiddleToFitThePage) {
  const std::string name = "Xfirst" + std::string(3000, 'n') + "last";
  const std::string wide = "\xE6\xB8\xA9\xE5\xBA\xA6";  // two wide characters: 4 columns
  Ladder ladder("RUNG\nCONTACTS " + name + " 0\nCONTACTS " + wide + " 0\nCOIL Y 0 0 0\nEND\n");
  const RungGrid grid = ladder.Lay();
  EXPECT_EQ(grid.columnWidth, (std::vector<int32_t>{3010, 4, 3}));
  // Cut at 80 columns, the long name's column is a part of its own, its name shortened to
  // fit with its start and end kept; every line fits.
  for (const bool unicode : {false, true}) {
    const std::string text = ladder.Text(80, unicode);
    EXPECT_NE(text.find(unicode ? "Xfirstnn" : "Xfirstnn"), std::string::npos);
    EXPECT_NE(text.find(unicode ? "nn\u2026nn" : "nn~nn"), std::string::npos);
    EXPECT_NE(text.find("nnlast"), std::string::npos);
    EXPECT_NE(text.find("part 1 of 2"), std::string::npos);
    EXPECT_NE(text.find(wide), std::string::npos);
    for (const std::string& line : Lines(text)) {
      if (!line.starts_with("Rung ")) {
        EXPECT_LE(DisplayWidth(line), 80) << line;
      }
    }
  }
  EXPECT_EQ(FitWidth("Xinput_number_12", 9, "~"), "Xinp~r_12");
  EXPECT_EQ(FitWidth("Xinput_number_12", 16, "~"), "Xinput_number_12");
  EXPECT_EQ(FitWidth(wide + wide, 5, "~"), "\xE6\xB8\xA9~\xE5\xBA\xA6");  // wide characters stay whole
}

// Every line of every part fits the width asked for, for random programs of every element
// (comments left out: a comment heads its rung as it is) and a rung of long names. From 26
// columns on, since a symbol is never shortened and a timer's box can take 20.
TEST(DiagramLayout, EveryPartFitsTheWidth) {
  std::string longNames = "RUNG\n";
  for (int i = 0; i < 10; ++i) longNames += "CONTACTS Xinput_number_" + std::to_string(i) + "_of_the_line 0\n";
  longNames += "PARALLEL\nCOIL Ymotor_" + std::string(90, 'm') + " 0 0 0\nMOVE Vcount_value 1234\nEND\nEND\n";
  std::vector<std::string> programs = {longNames};
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    std::string rungs;
    const std::string program = RandomMachineProgram(seed, false);
    for (const std::string& line : Lines(program.substr(program.find("PROGRAM\n") + 8))) {
      if (line.find("COMMENT") == std::string::npos) rungs += line + "\n";
    }
    programs.push_back(rungs);
  }
  for (const std::string& rungs : programs) {
    Ladder ladder(rungs);
    for (const int64_t width : {26, 33, 40, 60, 80, 133}) {
      for (const bool unicode : {false, true}) {
        const std::string text = ladder.Text(width, unicode);
        for (const std::string& line : Lines(text)) {
          if (line.starts_with("Rung ") || line.starts_with("t.ld (")) continue;
          ASSERT_LE(DisplayWidth(line), width) << "width " << width << ":\n" << text;
        }
      }
    }
  }
}

// 10 contacts and 2 coils at 60 columns: each part fits, the coils stand at the end of the
// last one, and the short rung after them is as wide as it needs, not as the long one.
TEST(DiagramLayout, ARungCutAtSixtyColumnsAndAShortRungBesideIt) {
  std::string rungs = "RUNG\n";
  for (int i = 0; i < 10; ++i) rungs += "CONTACTS Xin" + std::to_string(i) + " 0\n";
  rungs += "COIL Ya 0 0 0\nCOIL Yb 0 0 0\nEND\nRUNG\nCONTACTS Xs 0\nCOIL Ys 0 0 0\nEND\n";
  Ladder ladder(rungs);
  const std::vector<std::string> lines = Lines(ladder.Text(60));
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  EXPECT_LE(longest, 60u);
  const std::vector<std::string> shortRung(lines.end() - 2, lines.end());
  EXPECT_EQ(shortRung, (std::vector<std::string>{"| Xs    Ys  |", "|-[ ]---( )-|"}));  // kMinRungWidth
  const auto at = std::find(lines.begin(), lines.end(), "Rung 1, part 2 of 2, continued from part 1");
  ASSERT_NE(at, lines.end());
  EXPECT_TRUE(at[2].starts_with(">--[ ]----[ ]----")) << at[2];
  EXPECT_TRUE(at[2].ends_with("( )---( )-|")) << at[2];
}

// A cut falls between blocks where one fits, not inside the PARALLEL block.
TEST(DiagramLayout, ACutFallsBetweenBlocksRatherThanInsideOne) {
  Ladder ladder(
      "RUNG\nCONTACTS Xa 0\nCONTACTS Xb 0\nPARALLEL\nSERIES\nCONTACTS Xc 0\nCONTACTS Xd 0\nCONTACTS Xe 0\nEND\n"
      "CONTACTS Xf 0\nEND\nCOIL Y 0 0 0\nEND\n");
  const RungGrid grid = ladder.Lay();
  EXPECT_EQ(grid.depth, (std::vector<int32_t>{0, 0, 0, 1, 1, 0, 0}));
  RungPlacement placement;
  PlaceRung(grid, 30, placement);  // columns of 6: Xa Xb and Xc fit the first part
  std::vector<std::pair<int32_t, int32_t>> parts;
  for (const auto& part : placement.parts) parts.emplace_back(part.first, part.last);
  EXPECT_EQ(parts, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {2, 6}}));
  // Only where no cut between blocks fits is a block cut inside.
  PlaceRung(grid, 20, placement);
  for (const auto& part : placement.parts) EXPECT_LE(placement.PartWidth(part), 20);
  EXPECT_GT(placement.parts.size(), 2u);
}

TEST(DiagramLayout, MoveCompareTimerAndCounterTexts) {
  Ladder ladder("RUNG\nMOVE Vout 12\nEQU Va Vb\nTON T1 1500000\nTOF T2 250\nCTC C 7\nEND\n");
  const RungGrid grid = ladder.Lay();
  std::vector<std::pair<std::string, std::string>> texts;
  ElementTexts t;
  for (const GridElement& e : grid.elements) {
    DescribeElement(e, t);
    texts.emplace_back(t.label, t.box);
  }
  EXPECT_EQ(texts, (decltype(texts){{"Vout := 12", "MOVE"}, {"Va == Vb", "EQU"}, {"T1", "TON 1.5s"},
                                    {"T2", "TOF 0.25ms"}, {"C", "CTC 0..7"}}));
  EXPECT_EQ(FormatDelay(0), "0ms");
  EXPECT_EQ(FormatDelay(2000000), "2s");
  EXPECT_EQ(FormatDelay(-10000), "-10ms");
  EXPECT_EQ(FormatDelay(INT32_MIN), "-2147.483648s");
}

// Runs `work` on a thread with a stack of `bytes`.
void OnSmallStack(size_t bytes, std::function<void()> work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, bytes);
  pthread_t thread;
  auto body = [](void* argument) -> void* {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, body, &work), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(DiagramLayout, ThousandDeepNestingOnASmallStack) {
  // PARALLEL ( SERIES ( Xn, PARALLEL ( ... ) ), Yn ): 1,000 blocks deep, a staircase.
  std::string rung = "RUNG\n";
  for (int i = 0; i < 500; ++i) rung += "PARALLEL\nSERIES\nCONTACTS X" + std::to_string(i) + " 0\n";
  rung += "COIL Yend 0 0 0\n";
  for (int i = 0; i < 500; ++i) rung += "END\nCONTACTS B" + std::to_string(i) + " 0\nEND\n";
  rung += "END\n";
  Ladder ladder(rung);
  RungGrid grid;
  std::string text;
  // 64 KiB: a walk that recursed once per level would need far more.
  OnSmallStack(64 * 1024, [&] {
    ladder.layout.Lay(ladder.Rung(0), grid);
    text = ladder.Text(100);
  });
  EXPECT_EQ(grid.rows, 501);
  EXPECT_EQ(grid.columns, 501);
  EXPECT_EQ(grid.elements.size(), 1001u);
  EXPECT_EQ(grid.joints.size(), 1000u);
  EXPECT_EQ(grid.elements.back().row, 500);  // B0 on the outermost block's last row
  EXPECT_EQ(grid.elements.back().column, 0);
  // Its picture is as large as a staircase is: drawn, not refused.
  EXPECT_NE(text.find("B499"), std::string::npos);
  EXPECT_EQ(text.find("not drawn"), std::string::npos);
}

TEST(DiagramLayout, APictureFarLargerThanItsRungIsNotDrawn) {
  // One branch of 2,000 contacts beside 2,000 branches of one: the picture would be
  // 2,000 rows by 2,000 columns, quadratic in the rung, so only its header is written.
  std::string rung = "RUNG\nPARALLEL\nSERIES\n";
  for (int i = 0; i < 2000; ++i) rung += "CONTACTS A" + std::to_string(i) + " 0\n";
  rung += "END\n";
  for (int i = 0; i < 2000; ++i) rung += "CONTACTS B" + std::to_string(i) + " 0\n";
  rung += "END\nEND\n";
  Ladder ladder(rung);
  const std::string text = ladder.Text(80);
  EXPECT_NE(text.find("Rung 1\n(not drawn: its picture would take 4002 lines of "), std::string::npos);
  EXPECT_LT(text.size(), 1000u);
  // On the page the rung (2,001 nets: the 2,000 contacts in series) has no parts (0), which
  // its script shows as a note; the page stays the size of the rung.
  TextBlocks listing;
  listing.Write("; = RUNG =\n");
  StringSink sink;
  {
    LineWriter out(sink, LineWriter::LineEnd::kLf);
    ProgramPage(ladder.project.plc, "t.ld", listing, RungSpans{{0}, 11, {1}, 2})->Write(out);
  }
  EXPECT_NE(sink.text.find("\"rungs\":[[2001,\"\",[],1,1,0]]}"), std::string::npos);
  EXPECT_LT(sink.text.size(), 40000u);
}

TEST(DiagramPage, HoldsEveryRungLinkedToItsListingLines) {
  Ladder ladder("RUNG\nCOMMENT a <b> & c\nCONTACTS Xa 0\nCOIL Ya 0 0 0\nEND\nRUNG\nCONTACTS Xb 1\nCOIL Yb 0 0 0\nEND\n");
  TextBlocks listing;
  // In blocks that split lines, as a long listing arrives.
  for (const char* block : {"; head\nli", "ne 2\n; = RUNG =\na\nb\n; = RU", "NG =\nc\n\nbits\n"}) listing.Write(block);
  RungSpans spans{{14, 29}, 42, {3, 6}, 8};
  StringSink sink;
  {
    LineWriter out(sink, LineWriter::LineEnd::kLf);
    ProgramPage(ladder.project.plc, "t.ld", listing, spans)->Write(out);
  }
  const std::string& html = sink.text;
  // Each rung: its nets and links, its comments (a "<" escaped, so no name can end the data
  // script), its listing lines, and its part: size, rails, wires by net, elements.
  EXPECT_NE(html.find("\"rungs\":[[3,\"\",[\"a \\u003cb> & c\"],3,5,[[104,56,\"M4 2V46M100 2V46\",[0,\"M4 33H22\","),
            std::string::npos);
  EXPECT_NE(html.find(",\n[3,\"\",[],6,7,[["), std::string::npos);
  // Rung 2's first element: a negated contact (glyph 1 of the table) on Xb, from net 0 to 2.
  EXPECT_NE(html.find("[\"negated-contact\",\"contact\",\"negated-contact\",\"\",0]"), std::string::npos);
  // The boxes of what counts hold a line for a run's value; the others do not.
  EXPECT_NE(html.find("[\"ton\",\"timer\",\"\",\"\",1]"), std::string::npos);
  EXPECT_NE(html.find("[\"ctu\",\"counter\",\"\",\"\",1]"), std::string::npos);
  EXPECT_NE(html.find("[\"res\",\"reset\",\"\",\"\",0]"), std::string::npos);
  EXPECT_NE(html.find("[[1,0,28,33,0,2,\"Xb\"]"), std::string::npos);
  // The listing's lines as indexes of its pieces, each piece once, the commonest first (the
  // lines split between blocks are whole again), and the lines where each rung starts and
  // where the last one ends.
  EXPECT_NE(html.find("{\"code\":\"$& '( $#%# ) * $#%# +  , \",\n"), std::string::npos);
  EXPECT_NE(html.find("\"table\":[\"=\",\";\",\"RUNG\",\"head\",\"line\",\"2\",\"a\",\"b\",\"c\",\"bits\"]"),
            std::string::npos);
  EXPECT_NE(html.find(",\n\"rungs\":[3,6,8]}"), std::string::npos);
  EXPECT_EQ(html.find("listing-rung-1\""), std::string::npos);  // built by the script, not sent
  EXPECT_EQ(html.find("<script src"), std::string::npos);
  EXPECT_EQ(html.find("http:"), std::string::npos);
}

TEST(DiagramPage, SectionsGoWhereTheyAreAsked) {
  struct Named : PageSection {
    explicit Named(std::string_view id) : id(id) {}
    std::string_view Id() const override { return id; }
    std::string_view Title() const override { return id; }
    void WriteBody(HtmlWriter& html) const override { html.Text("<").Text(id).Text(">"); }
    std::string_view Script() const override { return id == "run" ? "let scans = 0;" : ""; }
    std::string_view id;
  };
  Page page("p", "s");
  page.Add(std::make_unique<Named>("target"));
  page.Add(std::make_unique<Named>("listing"));
  page.InsertBefore("listing", std::make_unique<Named>("xref"));
  page.InsertBefore("nowhere", std::make_unique<Named>("run"));
  std::vector<std::string_view> ids;
  for (const auto& section : page.Sections()) ids.push_back(section->Id());
  EXPECT_EQ(ids, (std::vector<std::string_view>{"target", "xref", "listing", "run"}));
  StringSink sink;
  {
    LineWriter out(sink, LineWriter::LineEnd::kLf);
    page.Write(out);
  }
  EXPECT_NE(sink.text.find("<section id=\"xref\">\n<h2>xref</h2>\n&lt;xref&gt;</section>"), std::string::npos);
  EXPECT_NE(sink.text.find("<script>let scans = 0;</script>"), std::string::npos);
}

}  // namespace
