/*
 * Runs a program live: it builds the machine, simulation and signal recording from the listing,
 * renders the program page with its live section into memory, then hands the page text and a
 * session over the same objects to the server loop, whose result is the exit code. The page's rung
 * signals and watches are read only after page.Record has seen the machine and the recording.
 */
#include "sim/live_run.h"

#include "io/line_writer.h"
#include "live/live_session.h"
#include "machine/machine.h"
#include "machine/run_recording.h"
#include "machine/simulation.h"
#include "sim/expectation_report.h"
#include "sim/live_section.h"
#include "sim/sim_page.h"

namespace {

// One letter per recorded signal, in the recording's order, so the page script can index the
// string by signal number: p for a probe, b for a bit, v for a variable.
std::string KindsOf(const RunRecording& signals) {
  std::string kinds;
  kinds.reserve(signals.Signals().size());
  for (const RunRecording::Signal& signal : signals.Signals()) {
    switch (signal.kind) {
      case RunRecording::Signal::Kind::kProbe: kinds.push_back('p'); break;
      case RunRecording::Signal::Kind::kBit: kinds.push_back('b'); break;
      case RunRecording::Signal::Kind::kVariable: kinds.push_back('v'); break;
    }
  }
  return kinds;
}

// The bits a user may set: named in the bits table, and written by no instruction.
std::vector<std::string> InputsOf(const Listing& listing) {
  std::vector<std::string> inputs;
  for (const std::string_view name : listing.UserNames()) {
    const std::optional<Watched> bit = listing.FindBit(name);
    if (bit && bit->name == name && !listing.Writes(bit->slot)) inputs.emplace_back(name);
  }
  return inputs;
}

}  // namespace

int ServeProgram(const LiveRunInput& input, LineWriter& out, LineWriter& errors) {
  SimPage& page = input.page;
  Machine machine(input.listing);
  Simulation simulation(machine, input.stimulus, input.watches);
  RunRecording signals(machine);
  page.Record(machine, signals, simulation.Watches());

  LiveView view;
  view.cycleMicros = input.clock.CycleMicros();
  view.kinds = KindsOf(signals);
  view.rungSignals = page.RungSignals();
  view.watches = page.Watches();
  view.inputs = InputsOf(input.listing);
  view.stimulus = input.stimulusName;
  StringSink html;
  {
    // The writer lives in its own block so it is flushed and gone before html.text is moved out
    // below.
    LineWriter writer(html, LineWriter::LineEnd::kLf);
    page.WriteWith(writer, LiveSection(view));
    writer.Flush();
  }

  std::vector<uint32_t> watchSignals;
  for (const RunView::Watch& watch : view.watches) watchSignals.push_back(watch.signal);
  const ScanClock& clock = input.clock;
  const std::string stimulusName = input.stimulusName;
  LiveSession session({machine, simulation, input.stimulus, signals, std::move(watchSignals),
                       clock.CycleMicros(), [&](const ExpectationFailure& failure) {
                         ReportFailure(errors, stimulusName, clock, failure);
                         errors.Flush();
                       }});
  return ServeLive(session, std::move(html.text), input.settings, out, errors);
}
