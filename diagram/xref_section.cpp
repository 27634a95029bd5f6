#include "diagram/xref_section.h"

#include <algorithm>
#include <string>
#include <vector>

#include "checks/cross_reference.h"
#include "elements/lists.h"
#include "elements/plc.h"

namespace {

constexpr std::string_view kXrefStyle = R"css(
table.xref td.lines a { margin-right: 0.6em; color: var(--accent); text-decoration: none; }
table.xref td.lines a:hover { text-decoration: underline; }
table.xref tr:target td { background: #fff3c4; }
p.xref-note { color: var(--muted); margin: 4px 0; }
)css";

// Where each rung starts in the program file, as [line, rung, ...]: a rung's own line, else its
// first element's (a rung holding none holds no line and is left out). Rungs stand in the file
// in order, so the rung of a line is the last one that starts at or before it.
void WriteRungStarts(HtmlWriter& html, const PLC& plc) {
  int32_t number = 0;
  bool first = true;
  html.Raw("[");
  for (const ELEM* node : plc.Program().items) {
    const auto* rung = AsRung(node);
    if (rung == nullptr) continue;
    ++number;
    const int64_t line = rung->sourceLine > 0 || rung->items.empty() ? rung->sourceLine
                                                                      : rung->items.front()->sourceLine;
    if (line <= 0) continue;
    html.Raw(first ? "" : ",").Int(line).Raw(",").Int(number);
    first = false;
  }
  html.Raw("]");
}

void WriteLines(HtmlWriter& html, const std::vector<int64_t>& lines) {
  html.Raw("[");
  for (size_t i = 0; i < lines.size(); ++i) html.Raw(i > 0 ? "," : "").Int(lines[i]);
  html.Raw("]");
}

// Builds the table's rows from the data: every line of a read or write a link to its rung
// ("-" for none), a declaring line a link to the I/O table.
constexpr std::string_view kXrefScript = R"js(
(() => {
  const data = JSON.parse(document.getElementById("xref-data").textContent), starts = data.starts;
  const rungOf = line => {
    let low = 0, high = starts.length / 2;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (starts[2 * mid] <= line) low = mid + 1; else high = mid;
    }
    return low === 0 ? 0 : starts[2 * low - 1];
  };
  const links = lines => lines.length === 0 ? "-" : lines.map(line => {
    const rung = rungOf(line);
    return '<a href="#rung-' + rung + '" title="rung ' + rung + '">' + line + "</a>";
  }).join("");
  const out = [];
  for (const [name, kind, address, declared, reads, writes] of data.names) {
    const shown = escapeHtml(name);
    out.push('<tr id="name-', shown, '"><td><code>', shown, "</code></td><td>", escapeHtml(data.kinds[kind]),
             "</td><td><code>", escapeHtml(address || "-"), "</code></td><td>",
             declared > 0 ? '<a href="#target">' + declared + "</a>" : "-", '</td><td class="lines">', links(reads),
             '</td><td class="lines">', links(writes), "</td></tr>\n");
  }
  document.getElementById("xref-rows").innerHTML = out.join("");
})();
)js";

class XrefPart : public PageSection {
 public:
  XrefPart(const CrossReference& xref, const PLC& plc) : xref_(xref), plc_(plc) {}
  std::string_view Id() const override { return "xref"; }
  std::string_view Title() const override { return "Cross-reference"; }
  std::string_view Style() const override { return kXrefStyle; }
  void WriteBody(HtmlWriter& html) const override;

 private:
  const CrossReference& xref_;
  const PLC& plc_;
};

// The names as data, [name, kind, address, declaring line, reading lines, writing lines] each,
// the kinds' words given once; the script right after it builds the table.
void XrefPart::WriteBody(HtmlWriter& html) const {
  if (xref_.entries.empty()) {
    html.Raw("<p>The program uses no names.</p>\n");
    return;
  }
  html.Raw("<p class=\"xref-note\">Lines of the program file; each leads to its rung.</p>\n")
      .Raw("<table class=\"xref\">\n<thead><tr><th>Name</th><th>Kind</th><th>Address</th><th>Declared</th>")
      .Raw("<th>Read</th><th>Written</th></tr></thead>\n<tbody id=\"xref-rows\"></tbody>\n</table>\n")
      .Raw("<script type=\"application/json\" id=\"xref-data\">{\"starts\":");
  WriteRungStarts(html, plc_);
  html.Raw(",\n\"names\":[");
  std::vector<std::string_view> kinds;
  for (size_t i = 0; i < xref_.entries.size(); ++i) {
    const CrossReferenceEntry& entry = xref_.entries[i];
    const std::string_view kind = NameKindText(entry.kind);
    const size_t k = static_cast<size_t>(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
    if (k == kinds.size()) kinds.push_back(kind);
    html.Raw(i > 0 ? ",\n[" : "[").JsonString(entry.name).Raw(",").Int(static_cast<int64_t>(k)).Raw(",")
        .JsonString(entry.address).Raw(",").Int(entry.declaredAt).Raw(",");
    WriteLines(html, entry.readAt);
    html.Raw(",");
    WriteLines(html, entry.writtenAt);
    html.Raw("]");
  }
  html.Raw("],\n\"kinds\":[");
  for (size_t i = 0; i < kinds.size(); ++i) html.Raw(i > 0 ? "," : "").JsonString(kinds[i]);
  html.Raw("]}</script>\n<script>").Raw(kXrefScript).Raw("</script>\n");
}

}  // namespace

std::unique_ptr<PageSection> XrefSection(const CrossReference& xref, const PLC& plc) {
  return std::make_unique<XrefPart>(xref, plc);
}
