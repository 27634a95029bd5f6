/*
 * Builds the simulator's page for a compiled program and ties each drawn element to the signals
 * the run records. The constructor pairs every element end noted in the listing with the machine
 * instruction that follows it and with that end's state slot. Record, called before the run, lays
 * out each rung, probes the power leaving each element that has a noted end, and adds a signal for
 * the bit or variable the element shows, then one for each watched name. Write moves those signals
 * into the run view and renders the program page with the run section placed before its "target"
 * section.
 */
#include "sim/sim_page.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "diagram/layout.h"
#include "diagram/program_page.h"
#include "elements/arithmetic.h"
#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/lists.h"
#include "elements/timers.h"
#include "elements/plc.h"
#include "machine/machine.h"

namespace {

// What an element shows besides its power: the bit a contact reads or a coil drives, or the
// count of a timer or counter, the result an arithmetic element stores; nothing for other
// elements.
struct Shown {
  std::string_view name;
  bool variable = false;
};
// Timers, counters and arithmetic set `variable`, so Record looks their name up as a variable and
// not as a bit; an empty name means the element gets no second signal.
Shown ShownOf(const GridElement& element) {
  switch (element.glyph) {
    case Glyph::kContact: case Glyph::kNegatedContact:
      return {static_cast<const ELEM_CONTACTS*>(element.node)->Name()};
    case Glyph::kCoil: case Glyph::kNegatedCoil: case Glyph::kSetCoil: case Glyph::kResetCoil:
      return {static_cast<const ELEM_COIL*>(element.node)->Name()};
    case Glyph::kOnDelay: case Glyph::kOffDelay: case Glyph::kRetentive: case Glyph::kPulse:
      return {static_cast<const ELEM_TIMER*>(element.node)->name, true};
    case Glyph::kCounter:
      return {static_cast<const ELEM_CTC*>(element.node)->Name(), true};
    case Glyph::kArithmetic:
      return {static_cast<const ELEM_MATH*>(element.node)->Dest(), true};
    case Glyph::kUpCounter: case Glyph::kDownCounter:
      return {static_cast<const ELEM_PRESET_COUNTER*>(element.node)->Name(), true};
    case Glyph::kReset:
    case Glyph::kRisingEdge: case Glyph::kFallingEdge: case Glyph::kMove: case Glyph::kCompare:
    case Glyph::kOpen: case Glyph::kShort: case Glyph::kNoBranch: case Glyph::kOther:
      return {};
  }
  return {};
}

// Bit watches become bit signals and every other kind becomes a variable signal, keeping the
// watch's slot.
RunRecording::Signal SignalOf(const Watched& watched) {
  return {watched.kind == Watched::Kind::kBit ? RunRecording::Signal::Kind::kBit
                                              : RunRecording::Signal::Kind::kVariable,
          watched.slot};
}

}  // namespace

SimPage::SimPage(std::unique_ptr<Compilation> program, const std::string& name,
                 TextBlocks listingText, ListingNotes notes, const Listing& listing,
                 const std::vector<std::optional<uint32_t>>& stateSlots)
    : name_(name),
      listing_(listing),
      program_(std::move(program)),
      listingText_(std::move(listingText)),
      spans_(std::move(notes.rungSpans)),
      xref_(std::move(notes.crossReference)) {
  // The two vectors are read in parallel by index, so their sizes must match.
  if (stateSlots.size() != notes.elementEnds.size()) {
    throw std::runtime_error("the element ends and their states differ in number");
  }
  ends_.reserve(notes.elementEnds.size());
  for (size_t i = 0; i < notes.elementEnds.size(); ++i) {
    const ElementCodeEnd& end = notes.elementEnds[i];
    if (!stateSlots[i]) throw std::runtime_error("an element's state bit is not in the listing");
    // The probe sits at the first instruction of the line after the element's code, which is where
    // the power leaving the element can be read.
    ends_.push_back({end.element, {listing.InstructionAtLine(end.nextLine), *stateSlots[i]}});
  }
}

SimPage::~SimPage() = default;

// The sort is stable, so an element with several ends keeps them in compiled order, and
// lower_bound finds the first of them; that first end is the one probed.
void SimPage::Record(Machine& machine, RunRecording& recording, std::span<const Watched> watches) {
  // Sorted by element, an element's first end (in the order compiled) first.
  std::stable_sort(ends_.begin(), ends_.end(),
                   [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
  const auto probeOf = [&](const ELEM* node) -> const ElementProbe* {
    const auto at = std::lower_bound(
        ends_.begin(), ends_.end(), node,
        [](const auto& end, const ELEM* element) { return std::less<>()(end.first, element); });
    // An element with no noted end gets nullptr here and keeps power -1.
    return at != ends_.end() && at->first == node ? &at->second : nullptr;
  };
  RungLayout layout;
  RungGrid grid;
  for (const ELEM* node : program_->Plc().Program().items) {
    const auto* rung = AsRung(node);
    if (rung == nullptr) continue;
    layout.Lay(*rung, grid);
    // Each element adds two entries, its power and then its bit. For example, a rung of 3 elements
    // gives 6 entries: element k's power at 2k and its bit at 2k+1.
    std::vector<int32_t>& signals = rungSignals_.emplace_back();
    signals.reserve(grid.elements.size() * 2);
    for (const GridElement& element : grid.elements) {
      int32_t power = -1;
      if (const ElementProbe* at = probeOf(element.node)) {
        const uint32_t probe = machine.AddProbe(at->instruction, at->stateSlot);
        power = static_cast<int32_t>(recording.Add({RunRecording::Signal::Kind::kProbe, probe}));
      }
      int32_t bit = -1;
      if (const Shown shown = ShownOf(element); !shown.name.empty()) {
        const std::optional<Watched> found =
            shown.variable ? listing_.FindVariable(shown.name) : listing_.FindBit(shown.name);
        // A name the listing lacks leaves the bit at -1.
        if (found) bit = static_cast<int32_t>(recording.Add(SignalOf(*found)));
      }
      signals.push_back(power);
      signals.push_back(bit);
    }
  }
  for (const Watched& watched : watches) watches_.push_back({watched.name, recording.Add(SignalOf(watched))});
}

void SimPage::Write(LineWriter& out, RunView view) {
  // After these moves rungSignals_ and watches_ are left empty, so RungSignals and Watches return
  // nothing once Write has run.
  view.rungSignals = std::move(rungSignals_);
  view.watches = std::move(watches_);
  WriteWith(out, RunSection(std::move(view)));
}

// Each call builds a fresh page from the stored text, spans and cross-reference, so it can be
// called more than once.
void SimPage::WriteWith(LineWriter& out, std::unique_ptr<PageSection> section) const {
  const std::unique_ptr<Page> page = ProgramPage(program_->Plc(), name_, listingText_, spans_, &xref_);
  page->InsertBefore("target", std::move(section));
  page->Write(out);
}
