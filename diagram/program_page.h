// The web page of a compiled program: its target and I/O table, every rung as an SVG ladder
// linked to its lines of the listing, the names' cross-reference, and the listing linked back.
// More sections (a recorded run) are added to the Page it returns, by id:
//   page->InsertBefore("target", runSection);
#pragma once
#include <functional>
#include <memory>
#include <string_view>

#include "diagram/listing_marks.h"
#include "diagram/page.h"

class OutputSink;
class PLC;
class TextBlocks;
struct CrossReference;

// The listing a page shows, made while the page is written so that it is never held whole:
// called once, ahead of the sections, it writes the listing into the sink it is given, and
// by the time it returns the page's `spans` (and cross-reference) hold what the listing's
// emission found.
using ListingEmission = std::function<void(OutputSink& listing)>;

// Section ids: "target", "rungs", "listing". A rung's figure is "rung-N", its listing lines
// "listing-rung-N" (N from 1).
std::unique_ptr<PageSection> TargetSection(const PLC& plc);
std::unique_ptr<PageSection> RungsSection(const PLC& plc, const RungSpans& spans);
std::unique_ptr<PageSection> ListingSection(ListingEmission emit, const RungSpans& spans);

// The three sections above, in that order, under the title `name`, and the cross-reference
// (diagram/xref_section.h) before the listing when `xref` is given. The page refers to
// `plc`, `spans` and `xref`, which must outlive it; `emit` fills `spans` and `xref`.
std::unique_ptr<Page> ProgramPage(const PLC& plc, std::string_view name, ListingEmission emit,
                                  const RungSpans& spans, const CrossReference* xref = nullptr);
// The page of a listing already held, which must outlive it too.
std::unique_ptr<Page> ProgramPage(const PLC& plc, std::string_view name, const TextBlocks& listing,
                                  const RungSpans& spans, const CrossReference* xref = nullptr);
