/*
 * Escapes text for HTML content and for JSON inside script elements, and writes a whole
 * self-contained page from its sections in one pass. Page::Write writes the head with the shared
 * style and every section's style, the page script, and a navigation bar. It then writes every
 * section's WriteAhead data before any section body, then the bodies in order, and last each
 * section's Script() after </main>. HtmlWriter forwards everything to its LineWriter and keeps
 * only a JSON buffer that it reuses.
 */
#include "diagram/page.h"

#include <algorithm>

#include "diagram/display_width.h"
#include "io/json_writer.h"
#include "io/line_writer.h"

namespace {

// The page's own style: readable on a laptop, printable on A4. Sections add theirs after it.
// What a link or a script scrolls to stops below the sticky bar of links, not under it.
constexpr std::string_view kStyle = R"css(
html { scroll-padding-top: 48px; }
:root { color-scheme: light; --ink: #1d2330; --muted: #5b6475; --line: #d5dae3; --accent: #1f5fbf; }
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.45 system-ui, -apple-system, "Segoe UI", sans-serif; color: var(--ink); background: #fff; }
header.page { padding: 16px 24px 8px; border-bottom: 1px solid var(--line); }
header.page h1 { margin: 0; font-size: 22px; }
header.page p { margin: 2px 0 0; color: var(--muted); }
nav.page { position: sticky; top: 0; z-index: 2; background: #f4f6fa; border-bottom: 1px solid var(--line); padding: 6px 24px; }
nav.page a { margin-right: 18px; color: var(--accent); text-decoration: none; }
main { max-width: 1180px; margin: 0 auto; padding: 8px 24px 48px; }
section > h2 { font-size: 18px; border-bottom: 1px solid var(--line); padding-bottom: 4px; margin-top: 28px; }
table { border-collapse: collapse; margin: 8px 0 16px; }
th, td { text-align: left; padding: 3px 14px 3px 0; border-bottom: 1px solid var(--line); vertical-align: top; }
th { color: var(--muted); font-weight: 600; }
code, pre { font-family: ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace; }
a:target, :target > figcaption { background: #fff3c4; }
@page { size: A4; margin: 14mm 12mm; }
@media print {
  body { font-size: 10pt; }
  nav.page { display: none; }
  main { max-width: none; padding: 0; }
  header.page { padding: 0 0 6px; }
  a { color: inherit; text-decoration: none; }
  section { break-before: auto; }
  h2 { break-after: avoid; }
}
)css";

// What every section's script may use: text made safe for HTML, as HtmlWriter::Text makes it.
constexpr std::string_view kPageScript = R"js(
const escapeHtml = text => String(text).replace(/[&<>"']/g, c => "&#" + c.charCodeAt(0) + ";")
  .replace(/[\x00-\x08\x0b-\x1f\x7f-\x9f]/g, "\ufffd");
)js";

}  // namespace

HtmlWriter& HtmlWriter::Raw(std::string_view markup) {
  out_.Put(markup);
  return *this;
}

HtmlWriter& HtmlWriter::Text(std::string_view text) {
  // Runs that need no escaping are copied with one Put each, and a replacement is written only
  // where a byte needs it. For "a<b": at '<' it puts "a" and then "&lt;", sets plain to 2, and the
  // final Put writes "b".
  size_t plain = 0;  // the start of the run not yet written
  for (size_t pos = 0; pos < text.size();) {
    const size_t at = pos;
    const auto c = static_cast<unsigned char>(text[pos]);
    std::string_view replacement;
    if (c >= 0x80) {
      // Only C1 controls need a look among the multi-byte characters.
      if (IsControl(NextCodePoint(text, pos))) replacement = "\xEF\xBF\xBD";
    } else {
      ++pos;
      switch (c) {
        case '&': replacement = "&amp;"; break;
        case '<': replacement = "&lt;"; break;
        case '>': replacement = "&gt;"; break;
        case '"': replacement = "&quot;"; break;
        case '\'': replacement = "&#39;"; break;
        // Line ends and tabs pass unchanged. Other C0 controls and DEL become the UTF-8 bytes of
        // U+FFFD.
        case '\n': case '\t': break;
        default:
          if (c < 0x20 || c == 0x7F) replacement = "\xEF\xBF\xBD";
      }
    }
    // With no replacement, the byte stays part of the run that has not been written yet.
    if (replacement.empty()) continue;
    out_.Put(text.substr(plain, at - plain)).Put(replacement);
    plain = pos;
  }
  out_.Put(text.substr(plain));
  return *this;
}

HtmlWriter& HtmlWriter::Int(int64_t value) {
  out_.Put(std::to_string(value));
  return *this;
}

HtmlWriter& HtmlWriter::JsonString(std::string_view text) {
  json_.clear();
  AppendJsonString(json_, text);
  size_t plain = 0;
  for (size_t at = json_.find('<'); at != std::string::npos; at = json_.find('<', plain)) {
    out_.Put(std::string_view(json_).substr(plain, at - plain)).Put("\\u003c");
    plain = at + 1;
  }
  out_.Put(std::string_view(json_).substr(plain));
  return *this;
}

Page::Page(std::string title, std::string subtitle)
    : title_(std::move(title)), subtitle_(std::move(subtitle)) {}

void Page::Add(std::unique_ptr<PageSection> section) { sections_.push_back(std::move(section)); }

void Page::InsertBefore(std::string_view before, std::unique_ptr<PageSection> section) {
  // When no section has the id `before`, find_if yields end() and the section is appended. When
  // several sections share that id, it goes before the first of them.
  const auto at = std::find_if(sections_.begin(), sections_.end(),
                               [&](const auto& existing) { return existing->Id() == before; });
  sections_.insert(at, std::move(section));
}

void Page::Write(LineWriter& out) const {
  HtmlWriter html(out);
  html.Raw("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n")
      .Raw("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>")
      .Text(title_).Raw("</title>\n<style>").Raw(kStyle);
  for (const auto& section : sections_) html.Raw(section->Style());
  html.Raw("</style>\n<script>").Raw(kPageScript).Raw("</script>\n</head>\n<body>\n<header class=\"page\"><h1>").Text(title_).Raw("</h1><p>")
      .Text(subtitle_).Raw("</p></header>\n<nav class=\"page\">");
  for (const auto& section : sections_) {
    html.Raw("<a href=\"#").Text(section->Id()).Raw("\">").Text(section->Title()).Raw("</a>");
  }
  html.Raw("</nav>\n<main>\n");
  // All WriteAhead data comes before any body. The listing's emission fills the RungSpans that the
  // Rungs section reads in its own body, which is written earlier on the page.
  for (const auto& section : sections_) section->WriteAhead(html);
  for (const auto& section : sections_) {
    html.Raw("<section id=\"").Text(section->Id()).Raw("\">\n<h2>").Text(section->Title()).Raw("</h2>\n");
    section->WriteBody(html);
    html.Raw("</section>\n");
  }
  html.Raw("</main>\n");
  // These scripts come after </main>, so each runs once every section body is already in the
  // document.
  for (const auto& section : sections_) {
    if (!section->Script().empty()) html.Raw("<script>").Raw(section->Script()).Raw("</script>\n");
  }
  html.Raw("</body>\n</html>\n");
}
