#include "sim/sim_page.h"

#include <stdexcept>
#include <unordered_map>

#include "checks/name_uses.h"
#include "driver/compiler_reading.h"
#include "compiler/target_code.h"
#include "diagram/layout.h"
#include "diagram/program_page.h"
#include "elements/arithmetic.h"
#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/lists.h"
#include "elements/timers.h"
#include "elements/plc.h"
#include "machine/machine.h"
#include "reader/format.h"
#include "reader/line_reader.h"
#include "vm/vm_compiler.h"

namespace {

// Whether `blocks` hold exactly `text`.
bool SameText(const TextBlocks& blocks, std::string_view text) {
  for (const std::string& block : blocks.blocks) {
    if (!text.starts_with(block)) return false;
    text.remove_prefix(block.size());
  }
  return text.empty();
}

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

SimPage::SimPage(const std::string& content, const std::string& name, std::string_view listingText,
                 const Listing& listing)
    : name_(name), listing_(listing), console_(std::make_unique<LineWriter>(nowhere_)) {
  // Read and compiled as compiler mode reads and compiles it.
  plc_ = std::make_unique<PLC>(*console_);
  LineReader sr(content, *console_, name);
  sr.rules = kCompilerReading;
  if (!(IsFormat2_0(content) ? plc_->LoadFrom2_0(sr) : plc_->LoadFromLines(sr))) {
    throw std::runtime_error("the program did not read again for its page");
  }
  plc_->TimeTimersBy(plc_->FileCycleTime());
  ListingMarks marks(listingText_);
  {
    LineWriter sw(marks, LineWriter::LineEnd::kLf);
    VM_COMPILER vmc(sw, plc_->Names());
    vmc.Mnemo0_1();
    vmc.Reset();
    marks.Follow(vmc, sw);
    marks.FollowElements(vmc, sw);
    CompileTargetCode(vmc, *plc_, {});
    marks.MarkEnd(sw);
    sw.Line("");
    vmc.DumpBitsTable(sw);
    sw.Flush();
    xref_ = BuildCrossReference(ProgramNames(*plc_), vmc);
    for (const ElementEnd& end : marks.elementEnds) {
      const std::optional<Watched> state = listing.FindBit(vmc.BitName(*end.state));
      if (!state) throw std::runtime_error("an element's state bit is not in the listing");
      ends_.push_back({end.element, {listing.InstructionAtLine(end.nextLine), state->slot}});
    }
  }
  spans_ = std::move(marks.spans);
  if (!SameText(listingText_, listingText)) {
    throw std::runtime_error("the page's listing is not the listing the machine runs");
  }
}

SimPage::~SimPage() = default;

void SimPage::Record(Machine& machine, RunRecording& recording, std::span<const Watched> watches) {
  const std::unordered_map<const ELEM*, ElementProbe> probeOf(ends_.begin(), ends_.end());
  RungLayout layout;
  RungGrid grid;
  for (const ELEM* node : plc_->Program().items) {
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
  const std::unique_ptr<Page> page = ProgramPage(*plc_, name_, listingText_, spans_, &xref_);
  page->InsertBefore("target", std::move(section));
  page->Write(out);
}
