#include "diagram/program_page.h"

#include <string>
#include <utility>
#include <vector>

#include "diagram/layout.h"
#include "diagram/listing_code.h"
#include "diagram/svg_ladder.h"
#include "diagram/xref_section.h"
#include "elements/lists.h"
#include "elements/plc.h"
#include "elements/target.h"
#include "io/line_writer.h"

namespace {

constexpr std::string_view kRungsStyle = R"css(
figure.rung { margin: 14px 0 20px; break-inside: avoid; }
/* A page of many rungs lays out and paints only those near the screen. */
@media screen { figure.rung { content-visibility: auto; contain-intrinsic-size: auto 100px; } }
figure.rung figcaption { font-size: 14px; margin-bottom: 4px; }
figure.rung figcaption .cmt { color: var(--muted); margin-left: 8px; }
figure.rung figcaption a.ll { margin-left: 12px; font-size: 13px; color: var(--accent); }
figure.rung .note { color: var(--muted); font-style: italic; }
svg.ladder { display: block; max-width: 100%; height: auto; margin: 2px 0; }
svg.ladder text { font: 13px ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace; text-anchor: middle; fill: var(--ink); }
svg.ladder text.bx { font-size: 12px; }
svg.ladder text.cl { font-size: 12px; font-weight: 700; }
svg.ladder .w, svg.ladder .s, svg.ladder .rail, svg.ladder .cont { fill: none; stroke: #3a4150; stroke-width: 1.6; }
svg.ladder .rail { stroke-width: 3; stroke: #1d2330; }
svg.ladder rect.s { fill: #f7f8fb; }
svg.ladder .cont { stroke: var(--accent); }
@media print { svg.ladder text { fill: #000; } }
)css";

constexpr std::string_view kListingStyle = R"css(
pre.listing { font-size: 12.5px; line-height: 1.35; background: #f7f8fb; border: 1px solid var(--line); padding: 8px 12px; overflow-x: auto; }
pre.listing > span { display: grid; grid-template-columns: 8ch max-content; position: relative; }
pre.listing .ln { color: #98a0ae; user-select: none; }
pre.listing .lr { border-left: 3px solid #c9d6ee; margin-left: -12px; padding-left: 9px; }
pre.listing .lr:target { border-left-color: var(--accent); background: #fff3c4; }
@media screen { pre.listing > span { content-visibility: auto; contain-intrinsic-size: auto 400px; } }
pre.listing .pl { display: block; min-height: 1.35em; }
pre.listing a.back { position: absolute; right: 0; top: 0; color: var(--accent); font-size: 11px; user-select: none; text-decoration: none; }
@media print {
  pre.listing { font-size: 8pt; border: none; background: none; padding: 0; overflow: visible; }
  pre.listing a.back, pre.listing .ln { display: none; }
  pre.listing > span { display: block; }
  pre.listing .pl { white-space: pre-wrap; overflow-wrap: anywhere; padding-left: 8ch; text-indent: -8ch; }
  pre.listing .pl::before { content: attr(data-n); display: inline-block; width: 8ch; text-indent: 0; color: #98a0ae; }
}
)css";

// Spells out the listing block by block: the lines before the first rung, each rung's lines
// (id "listing-rung-N", with a link back to the rung), the lines after the last. A block is two
// texts side by side, its line numbers and its lines: no markup per line, for a listing of
// hundreds of thousands of lines. Printed, long lines wrap, so before printing each line gets
// an element of its own that carries its number.
constexpr std::string_view kListingScript = R"js(
(() => {
  const data = JSON.parse(document.getElementById("listing-data").textContent);
  const lines = decodeListing(data.table, data.digits, data.code), starts = data.rungs;
  const blocks = document.createDocumentFragment();
  const block = (from, to, rung) => {
    const span = document.createElement("span");
    if (rung > 0) {
      span.className = "lr";
      span.id = "listing-rung-" + rung;
      const back = document.createElement("a");
      back.className = "back";
      back.href = "#rung-" + rung;
      back.textContent = "\u2191 rung " + rung;
      span.append(back);
    } else if (from >= to) {
      return;
    }
    const numbers = [];
    for (let n = from; n < to; n++) numbers.push(n);
    const ln = document.createElement("span"), text = document.createElement("span");
    ln.className = "ln";
    ln.textContent = numbers.join("\n");
    text.textContent = lines.slice(from - 1, to - 1).join("\n");
    span.dataset.from = from;
    span.append(ln, text);
    blocks.append(span);
  };
  const first = starts.length > 1 ? starts[0] : lines.length + 1;
  block(1, first, 0);
  for (let r = 0; r + 1 < starts.length; r++) block(starts[r], starts[r + 1], r + 1);
  block(starts.length > 1 ? starts[starts.length - 1] : first, lines.length + 1, 0);
  const listing = document.getElementById("listing-text");
  listing.append(blocks);
  addEventListener("beforeprint", () => {
    for (const block of listing.children) {
      const numbers = block.querySelector(".ln"), text = numbers.nextElementSibling;
      if (numbers.textContent === "" || text.children.length > 0) continue;
      const each = document.createDocumentFragment();
      text.textContent.split("\n").forEach((line, i) => {
        const one = document.createElement("span");
        one.className = "pl";
        one.dataset.n = Number(block.dataset.from) + i;
        one.textContent = line;
        each.append(one);
      });
      text.replaceChildren(each);
    }
  });
})();
)js";

// The line where each rung's code starts, then the line after the last rung's.
std::vector<int64_t> Boundaries(const RungSpans& spans) {
  std::vector<int64_t> lines = spans.startLine;
  lines.push_back(spans.endLine);
  return lines;
}

class TargetPart : public PageSection {
 public:
  explicit TargetPart(const PLC& plc) : plc_(plc) {}
  std::string_view Id() const override { return "target"; }
  std::string_view Title() const override { return "Target and I/O"; }
  void WriteBody(HtmlWriter& html) const override;

 private:
  const PLC& plc_;
};

constexpr std::string_view kNotGiven = "not given";

void TargetPart::WriteBody(HtmlWriter& html) const {
  const ELEM_TARGET* target = plc_.SelectedTarget();
  if (target == nullptr) {
    html.Raw("<p>This program has no target section.</p>\n");
    return;
  }
  const auto row = [&](std::string_view name, std::string_view value) {
    html.Raw("<tr><th>").Text(name).Raw("</th><td>").Text(value).Raw("</td></tr>\n");
  };
  html.Raw("<table class=\"kv\">\n");
  // A value the file does not give reads 0 (a 2.0 file keeps no pins); 0 is no real value of
  // any of them, so it is shown as not given rather than as a setting.
  const auto given = [](int64_t value, std::string_view unit) {
    return value == 0 ? std::string(kNotGiven) : std::to_string(value) + std::string(unit);
  };
  row("Chip", target->micro.empty() ? std::string(kNotGiven) : target->micro);
  row("Cycle time", target->cycleTime == 0 ? std::string(kNotGiven) + " (scans of 10000 \u00B5s)"
                                           : given(target->cycleTime, " \u00B5s"));
  row("Crystal", given(target->mcuClock, " Hz"));
  row("Baud rate", given(target->baudRate, ""));
  row("Compiled file", target->compiled.empty() ? std::string(kNotGiven) : target->compiled);
  html.Raw("</table>\n<table class=\"io\">\n<thead><tr><th>Name</th><th>Kind</th><th>Pin</th><th>Address</th></tr></thead>\n<tbody>\n");
  for (const ELEM* node : target->io_list->items) {
    const auto& io = static_cast<const ELEM_IO&>(*node);
    html.Raw("<tr data-name=\"").Text(io.name).Raw("\"><td><code>").Text(io.name).Raw("</code></td><td>")
        .Text(io.Marker()).Raw("</td><td>").Text(io.pin == 0 ? std::string(kNotGiven) : std::to_string(io.pin))
        .Raw("</td><td><code>").Text(io.port).Raw(":#").Int(io.bit).Raw("</code></td></tr>\n");
  }
  if (target->io_list->items.empty()) html.Raw("<tr><td colspan=\"4\">no entries</td></tr>\n");
  html.Raw("</tbody>\n</table>\n");
}

class RungsPart : public PageSection {
 public:
  RungsPart(const PLC& plc, const RungSpans& spans) : plc_(plc), spans_(spans) {}
  std::string_view Id() const override { return "rungs"; }
  std::string_view Title() const override { return "Rungs"; }
  std::string_view Style() const override { return kRungsStyle; }
  void WriteBody(HtmlWriter& html) const override;

 private:
  const PLC& plc_;
  const RungSpans& spans_;  // filled while the listing is written, ahead of the sections
};

// The rungs are described in a data script and drawn by the script right after it, while the
// page is read: the scripts of a run or of the live monitor, which run once the whole page is
// read, find them drawn.
void RungsPart::WriteBody(HtmlWriter& html) const {
  if (plc_.Program().items.empty()) {
    html.Raw("<p>The program has no rungs.</p>\n");
    return;
  }
  const std::vector<int64_t> lines = Boundaries(spans_);
  SvgLadder ladder;
  SvgLadder::WriteSymbols(html);
  html.Raw("<div id=\"rung-list\"></div>\n<noscript><p>The rungs are drawn by the page's script, which this ")
      .Raw("browser does not run.</p></noscript>\n<script type=\"application/json\" id=\"rungs-data\">{\"glyphs\":");
  SvgLadder::WriteGlyphs(html);
  html.Raw(",\n\"rungs\":[");
  int64_t number = 0;
  for (const ELEM* node : plc_.Program().items) {
    const auto* rung = AsRung(node);
    if (rung == nullptr) continue;
    const auto index = static_cast<size_t>(number++);
    const RungGrid& grid = ladder.Lay(*rung);
    html.Raw(index > 0 ? ",\n[" : "[").Int(grid.nets).Raw(",\"");
    for (size_t i = 0; i < grid.links.size(); ++i) {
      html.Raw(i > 0 ? " " : "").Int(grid.links[i].from).Raw(">").Int(grid.links[i].to);
    }
    html.Raw("\",[");
    for (size_t i = 0; i < grid.comments.size(); ++i) html.Raw(i > 0 ? "," : "").JsonString(grid.comments[i]);
    html.Raw("],");
    if (index + 1 < lines.size()) {
      html.Int(lines[index]).Raw(",").Int(lines[index + 1] - 1).Raw(",");
    } else {
      html.Raw("0,0,");
    }
    if (ladder.Drawable()) {
      ladder.Describe(html);
    } else {
      html.Raw("0");
    }
    html.Raw("]");
  }
  html.Raw("]}</script>\n<script>").Raw(kLadderDrawScript)
      .Raw("document.getElementById(\"rung-list\").innerHTML = ")
      .Raw("drawLadders(JSON.parse(document.getElementById(\"rungs-data\").textContent));\n</script>\n");
}

class ListingPart : public PageSection {
 public:
  ListingPart(ListingEmission emit, const RungSpans& spans) : emit_(std::move(emit)), spans_(spans) {}
  std::string_view Id() const override { return "listing"; }
  std::string_view Title() const override { return "Listing"; }
  std::string_view Style() const override { return kListingStyle; }
  void WriteAhead(HtmlWriter& html) const override;
  void WriteBody(HtmlWriter& html) const override;

 private:
  ListingEmission emit_;
  const RungSpans& spans_;
};

// The listing as a code (diagram/listing_code.h) written line by line as it is made, then its
// table of pieces, and the line where each rung's code starts and the line after the last
// rung's, which the emission has found by then. It goes ahead of the sections: the rungs and
// the cross-reference, which come first, need what the emission found.
void ListingPart::WriteAhead(HtmlWriter& html) const {
  html.Raw("<script type=\"application/json\" id=\"listing-data\">{\"code\":\"");
  ListingCode code(html);
  emit_(code);
  code.Finish();
  html.Raw("\",\n\"table\":");
  code.WriteTable(html);
  html.Raw(",\n\"digits\":");
  ListingCode::WriteDigits(html);
  html.Raw(",\n\"rungs\":[");
  const std::vector<int64_t> lines = Boundaries(spans_);
  for (size_t i = 0; i < lines.size(); ++i) html.Raw(i > 0 ? "," : "").Int(lines[i]);
  html.Raw("]}</script>\n");
}

// The script spells the listing out again as one block of text per rung, its line numbers
// beside it.
void ListingPart::WriteBody(HtmlWriter& html) const {
  html.Raw("<pre class=\"listing\" id=\"listing-text\"></pre>\n<noscript><p>The listing is written out by the ")
      .Raw("page's script, which this browser does not run.</p></noscript>\n")
      .Raw("<script>").Raw(kListingDecodeScript).Raw(kListingScript).Raw("</script>\n");
}

}  // namespace

std::unique_ptr<PageSection> TargetSection(const PLC& plc) { return std::make_unique<TargetPart>(plc); }

std::unique_ptr<PageSection> RungsSection(const PLC& plc, const RungSpans& spans) {
  return std::make_unique<RungsPart>(plc, spans);
}

std::unique_ptr<PageSection> ListingSection(ListingEmission emit, const RungSpans& spans) {
  return std::make_unique<ListingPart>(std::move(emit), spans);
}

std::unique_ptr<Page> ProgramPage(const PLC& plc, std::string_view name, ListingEmission emit,
                                  const RungSpans& spans, const CrossReference* xref) {
  const size_t rungs = plc.Program().items.size();
  std::string subtitle = "Ladder program, " + std::to_string(rungs) + (rungs == 1 ? " rung" : " rungs");
  if (plc.SelectedTarget() != nullptr) subtitle += ", for " + plc.SelectedTarget()->micro;
  auto page = std::make_unique<Page>(std::string(name), subtitle);
  page->Add(TargetSection(plc));
  page->Add(RungsSection(plc, spans));
  if (xref != nullptr) page->Add(XrefSection(*xref, plc));
  page->Add(ListingSection(std::move(emit), spans));
  return page;
}

std::unique_ptr<Page> ProgramPage(const PLC& plc, std::string_view name, const TextBlocks& listing,
                                  const RungSpans& spans, const CrossReference* xref) {
  return ProgramPage(plc, name, [&listing](OutputSink& sink) { listing.WriteTo(sink); }, spans, xref);
}
