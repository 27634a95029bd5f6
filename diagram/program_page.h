// The web page of a compiled program: its target and I/O table, every rung as an SVG ladder
// linked to its lines of the listing, the names' cross-reference, and the listing linked back.
// More sections (a recorded run) are added to the Page it returns, by id:
//   page->InsertBefore("target", runSection);
#pragma once
#include <memory>
#include <string_view>

#include "diagram/listing_marks.h"
#include "diagram/page.h"

class PLC;
class TextBlocks;
struct CrossReference;

// Section ids: "target", "rungs", "listing". A rung's figure is "rung-N", its listing lines
// "listing-rung-N" (N from 1).
std::unique_ptr<PageSection> TargetSection(const PLC& plc);
std::unique_ptr<PageSection> RungsSection(const PLC& plc, const RungSpans& spans, const TextBlocks& listing);
std::unique_ptr<PageSection> ListingSection(const TextBlocks& listing, const RungSpans& spans);

// The three sections above, in that order, under the title `name`, and the cross-reference
// (diagram/xref_section.h) before the listing when `xref` is given. The page refers to `plc`,
// `listing` and `xref`, which must outlive it.
std::unique_ptr<Page> ProgramPage(const PLC& plc, std::string_view name, const TextBlocks& listing,
                                  const RungSpans& spans, const CrossReference* xref = nullptr);
