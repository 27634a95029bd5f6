#include "sim/sim_page.h"

#include <stdexcept>
#include <unordered_map>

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

RunRecording::Signal SignalOf(const Watched& watched) {
  return {watched.kind == Watched::Kind::kBit ? RunRecording::Signal::Kind::kBit
                                              : RunRecording::Signal::Kind::kVariable,
          watched.slot};
}

}  // namespace

SimPage::SimPage(std::unique_ptr<Compilation> program, const std::string& name,
                 TextBlocks listingText, ListingNotes notes, const Listing& listing)
    : name_(name),
      listing_(listing),
      program_(std::move(program)),
      listingText_(std::move(listingText)),
      spans_(std::move(notes.rungSpans)),
      xref_(std::move(notes.crossReference)) {
  ends_.reserve(notes.elementEnds.size());
  for (const ElementCodeEnd& end : notes.elementEnds) {
    const std::optional<Watched> state = listing.FindBit(end.stateBit);
    if (!state) throw std::runtime_error("an element's state bit is not in the listing");
    ends_.push_back({end.element, {listing.InstructionAtLine(end.nextLine), state->slot}});
  }
}

SimPage::~SimPage() = default;

void SimPage::Record(Machine& machine, RunRecording& recording, std::span<const Watched> watches) {
  const std::unordered_map<const ELEM*, ElementProbe> probeOf(ends_.begin(), ends_.end());
  RungLayout layout;
  RungGrid grid;
  for (const ELEM* node : program_->Plc().Program().items) {
    const auto* rung = AsRung(node);
    if (rung == nullptr) continue;
    layout.Lay(*rung, grid);
    std::vector<int32_t>& signals = rungSignals_.emplace_back();
    signals.reserve(grid.elements.size() * 2);
    for (const GridElement& element : grid.elements) {
      int32_t power = -1;
      if (const auto at = probeOf.find(element.node); at != probeOf.end()) {
        const uint32_t probe = machine.AddProbe(at->second.instruction, at->second.stateSlot);
        power = static_cast<int32_t>(recording.Add({RunRecording::Signal::Kind::kProbe, probe}));
      }
      int32_t bit = -1;
      if (const Shown shown = ShownOf(element); !shown.name.empty()) {
        const std::optional<Watched> found =
            shown.variable ? listing_.FindVariable(shown.name) : listing_.FindBit(shown.name);
        if (found) bit = static_cast<int32_t>(recording.Add(SignalOf(*found)));
      }
      signals.push_back(power);
      signals.push_back(bit);
    }
  }
  for (const Watched& watched : watches) watches_.push_back({watched.name, recording.Add(SignalOf(watched))});
}

void SimPage::Write(LineWriter& out, RunView view) {
  view.rungSignals = std::move(rungSignals_);
  view.watches = std::move(watches_);
  WriteWith(out, RunSection(std::move(view)));
}

void SimPage::WriteWith(LineWriter& out, std::unique_ptr<PageSection> section) const {
  const std::unique_ptr<Page> page = ProgramPage(program_->Plc(), name_, listingText_, spans_, &xref_);
  page->InsertBefore("target", std::move(section));
  page->Write(out);
}
