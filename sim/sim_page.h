// korvane-sim's web page: the program's page (target, rungs, cross-reference, listing) with
// the run on it. Its listing was emitted noting where each element's code ends, so the
// machine can probe the power leaving every element.
#pragma once
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/compilation.h"
#include "io/line_writer.h"
#include "machine/run_recording.h"
#include "sim/run_section.h"

class Listing;
class Machine;

class SimPage {
 public:
  // The page of `program`, the file `name`, whose listing is `listingText`, emitted with
  // `notes` of its rung spans, element ends and cross-reference; `listing` is that listing as
  // the machine runs it, and `stateSlots` the bit slot of each element end's state there.
  // Throws std::runtime_error when an element's state bit is not in it.
  SimPage(std::unique_ptr<Compilation> program, const std::string& name, TextBlocks listingText,
          ListingNotes notes, const Listing& listing,
          const std::vector<std::optional<uint32_t>>& stateSlots);
  // What `Compilation::EmitListing` is to note for a page.
  static constexpr ListingNotesWanted kNotes{
      .rungSpans = true, .elementEnds = true, .crossReference = true};
  ~SimPage();
  SimPage(const SimPage&) = delete;
  SimPage& operator=(const SimPage&) = delete;

  // Puts a probe on the power leaving every element of the drawing, and records it, each
  // contact's and coil's bit, and the watched names.
  void Record(Machine& machine, RunRecording& recording, std::span<const Watched> watches);

  // Per rung, for each element of its drawing: the recording's signal of the power leaving
  // it and of its bit, -1 for none (RunView::rungSignals). Filled by Record.
  const std::vector<std::vector<int32_t>>& RungSignals() const { return rungSignals_; }

  // The page, with the run's outcome in `view`, which gets the signals Record chose (once).
  void Write(LineWriter& out, RunView view);
  // The page with `section` before its others (the live page's controls).
  void WriteWith(LineWriter& out, std::unique_ptr<PageSection> section) const;
  // The watched names and their signals, as Record chose them.
  const std::vector<RunView::Watch>& Watches() const { return watches_; }

 private:
  struct ElementProbe {
    uint32_t instruction;
    uint32_t stateSlot;
  };

  std::string name_;
  const Listing& listing_;
  std::unique_ptr<Compilation> program_;
  TextBlocks listingText_;
  RungSpans spans_;
  CrossReference xref_;
  // By element, in the order compiled; Record sorts them by element.
  std::vector<std::pair<const ELEM*, ElementProbe>> ends_;
  std::vector<std::vector<int32_t>> rungSignals_;
  std::vector<RunView::Watch> watches_;
};
