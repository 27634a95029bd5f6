#include "diagram/xref_section.h"

#include <algorithm>
#include <iterator>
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

// Which rung holds a line of the program: rungs stand in the file in order, so the rung of a
// line is the last one that starts at or before it.
class RungOfLine {
 public:
  explicit RungOfLine(const PLC& plc) {
    int32_t number = 0;
    for (const ELEM* node : plc.Program().items) {
      const auto* rung = AsRung(node);
      if (rung == nullptr) continue;
      ++number;
      // A rung's own line, else its first element's (a rung holding none holds no line).
      const int64_t line = rung->sourceLine > 0 || rung->items.empty() ? rung->sourceLine
                                                                        : rung->items.front()->sourceLine;
      if (line > 0) starts_.push_back({line, number});
    }
  }
  // The rung's number (from 1), or 0 for a line before the first rung.
  int32_t operator()(int64_t line) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), line,
                                        [](int64_t at, const Start& start) { return at < start.line; });
    return after == starts_.begin() ? 0 : std::prev(after)->rung;
  }

 private:
  struct Start {
    int64_t line;
    int32_t rung;
  };
  std::vector<Start> starts_;
};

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

// Program lines, each a link to the rung that holds it; "-" for none.
void Lines(HtmlWriter& html, const std::vector<int64_t>& lines, const RungOfLine& rungOf) {
  html.Raw("<td class=\"lines\">");
  if (lines.empty()) html.Raw("-");
  for (const int64_t line : lines) {
    const int32_t rung = rungOf(line);
    html.Raw("<a href=\"#rung-").Int(rung).Raw("\" title=\"rung ").Int(rung).Raw("\">").Int(line).Raw("</a>");
  }
  html.Raw("</td>");
}

void XrefPart::WriteBody(HtmlWriter& html) const {
  if (xref_.entries.empty()) {
    html.Raw("<p>The program uses no names.</p>\n");
    return;
  }
  const RungOfLine rungOf(plc_);
  html.Raw("<p class=\"xref-note\">Lines of the program file; each leads to its rung.</p>\n")
      .Raw("<table class=\"xref\">\n<thead><tr><th>Name</th><th>Kind</th><th>Address</th><th>Declared</th>")
      .Raw("<th>Read</th><th>Written</th></tr></thead>\n<tbody>\n");
  for (const CrossReferenceEntry& entry : xref_.entries) {
    html.Raw("<tr id=\"name-").Text(entry.name).Raw("\"><td><code>").Text(entry.name).Raw("</code></td><td>")
        .Text(NameKindText(entry.kind)).Raw("</td><td><code>").Text(entry.address.empty() ? "-" : entry.address)
        .Raw("</code></td><td>");
    if (entry.declaredAt > 0) {
      html.Raw("<a href=\"#target\">").Int(entry.declaredAt).Raw("</a>");
    } else {
      html.Raw("-");
    }
    html.Raw("</td>");
    Lines(html, entry.readAt, rungOf);
    Lines(html, entry.writtenAt, rungOf);
    html.Raw("</tr>\n");
  }
  html.Raw("</tbody>\n</table>\n");
}

}  // namespace

std::unique_ptr<PageSection> XrefSection(const CrossReference& xref, const PLC& plc) {
  return std::make_unique<XrefPart>(xref, plc);
}
