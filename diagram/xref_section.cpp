#include "diagram/xref_section.h"

#include <string>
#include <vector>

#include "checks/cross_reference.h"

namespace {

constexpr std::string_view kXrefStyle = R"css(
table.xref td.lines a { margin-right: 0.6em; color: var(--accent); text-decoration: none; }
table.xref td.lines a:hover { text-decoration: underline; }
table.xref tr:target td { background: #fff3c4; }
p.xref-note { color: var(--muted); margin: 4px 0; }
)css";

class XrefPart : public PageSection {
 public:
  explicit XrefPart(const CrossReference& xref) : xref_(xref) {}
  std::string_view Id() const override { return "xref"; }
  std::string_view Title() const override { return "Cross-reference"; }
  std::string_view Style() const override { return kXrefStyle; }
  void WriteBody(HtmlWriter& html) const override;

 private:
  const CrossReference& xref_;
};

// Program lines, each a link to the rung that holds it; "-" for none.
void Lines(HtmlWriter& html, const std::vector<int64_t>& lines, const std::vector<int32_t>& rungs) {
  html.Raw("<td class=\"lines\">");
  if (lines.empty()) html.Raw("-");
  for (size_t i = 0; i < lines.size(); ++i) {
    html.Raw("<a href=\"#rung-").Int(rungs[i]).Raw("\" title=\"rung ").Int(rungs[i]).Raw("\">").Int(lines[i])
        .Raw("</a>");
  }
  html.Raw("</td>");
}

void XrefPart::WriteBody(HtmlWriter& html) const {
  if (xref_.entries.empty()) {
    html.Raw("<p>The program uses no names.</p>\n");
    return;
  }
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
    Lines(html, entry.readAt, entry.readRungs);
    Lines(html, entry.writtenAt, entry.writtenRungs);
    html.Raw("</tr>\n");
  }
  html.Raw("</tbody>\n</table>\n");
}

}  // namespace

std::unique_ptr<PageSection> XrefSection(const CrossReference& xref) { return std::make_unique<XrefPart>(xref); }
