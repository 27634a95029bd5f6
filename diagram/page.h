// A self-contained web page built of sections: each gives its heading, its body, and the
// style and script it needs; the page writes them all inline (no network, no files beside it)
// with a navigation bar over the sections. Views of a program add sections; none reshapes it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class LineWriter;

// Writes HTML: markup as given, texts escaped.
class HtmlWriter {
 public:
  explicit HtmlWriter(LineWriter& out) : out_(out) {}
  // Markup, as it stands.
  HtmlWriter& Raw(std::string_view markup);
  // Text for an element's content or an attribute's quoted value: & < > " ' escaped, control
  // characters (which HTML may not hold) shown as U+FFFD; line ends and tabs kept.
  HtmlWriter& Text(std::string_view text);
  HtmlWriter& Int(int64_t value);
  // A JSON string (quotes included) for a data script the page's own script reads: valid
  // UTF-8, escaped, and "<" written as \u003c so that no text can end the script element.
  HtmlWriter& JsonString(std::string_view text);
  LineWriter& Out() { return out_; }

 private:
  LineWriter& out_;
  std::string json_;  // a JSON string being escaped, its buffer reused
};

class PageSection {
 public:
  virtual ~PageSection() = default;
  // The section's anchor, unique in the page ("rungs"), and its heading.
  virtual std::string_view Id() const = 0;
  virtual std::string_view Title() const = 0;
  // What follows the heading inside the section's <section> element.
  virtual void WriteBody(HtmlWriter& html) const = 0;
  // CSS added to the page's one style sheet, and JavaScript run once the page is read. A
  // section whose script builds its own content from data writes both in its body instead,
  // where they run as the page is read, before any section's Script(); every script may use
  // the page's escapeHtml(text).
  virtual std::string_view Style() const { return {}; }
  virtual std::string_view Script() const { return {}; }
  // Data for the section's own script, written ahead of every section (invisible, as a data
  // script): for data made while it is written, which the sections before this one need what
  // making it found (the listing, whose emission gives the rungs their lines).
  virtual void WriteAhead(HtmlWriter&) const {}
};

class Page {
 public:
  // `title` heads the page and names it; `subtitle` is one line under it.
  Page(std::string title, std::string subtitle);

  // Sections appear in the order they are added.
  void Add(std::unique_ptr<PageSection> section);
  // Puts `section` before the section whose id is `before`; at the end when there is none.
  void InsertBefore(std::string_view before, std::unique_ptr<PageSection> section);
  const std::vector<std::unique_ptr<PageSection>>& Sections() const { return sections_; }

  void Write(LineWriter& out) const;

 private:
  std::string title_;
  std::string subtitle_;
  std::vector<std::unique_ptr<PageSection>> sections_;
};
