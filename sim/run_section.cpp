/*
 * Builds the page section "simulation", which replays a recorded run. RunSection wraps a RunView
 * in a RunPart. Its WriteBody writes a panel holding the controls (slider, play, change stepping,
 * speed), a table of watched values, a legend and the outcome of the stimulus's expectations, and
 * then Data, which embeds the recording as JSON. The page's script reads that JSON by id, rebuilds
 * the values scan by scan, and paints the rungs and watch cells. The element ids, classes and JSON
 * fields written here must therefore stay as the script names them.
 */
#include "sim/run_section.h"

#include "io/line_writer.h"
#include "machine/run_recording.h"
#include "machine/stimulus.h"
#include "sim/ladder_paint.h"

namespace {

// Wide screens put the run beside the rungs, where it stays while they scroll; narrow ones
// keep its controls at the top. Power is green, a bit that is set has its name marked amber.
constexpr std::string_view kRunStyle = R"css(
#simulation .sim-panel { background: #f7f8fb; border: 1px solid var(--line); border-radius: 6px; padding: 10px 12px; }
#simulation .sim-controls { display: flex; flex-wrap: wrap; align-items: center; gap: 6px; }
#simulation .sim-controls input[type=range] { flex: 1 1 100%; margin: 4px 0; }
#simulation .sim-now select { margin-left: 8px; padding: 0 2px; }
#simulation button, #simulation select { font: inherit; font-size: 13px; padding: 2px 8px; }
#simulation .sim-now { font-variant-numeric: tabular-nums; margin: 2px 0 6px; }
#simulation table { width: 100%; margin: 6px 0; }
#simulation td.v { text-align: right; font-variant-numeric: tabular-nums; font-family: ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace; }
#simulation td.v.chg { background: #fff3c4; }
#simulation .sim-about, #simulation .sim-legend { color: var(--muted); font-size: 13px; margin: 6px 0; }
#simulation .sim-failed { color: #b3261e; }
#simulation ul { padding-left: 18px; margin: 4px 0; font-size: 13px; }
.sim-legend .lg-power { color: #12a150; font-weight: 700; }
.sim-legend .lg-set { background: #ffd95e; padding: 0 3px; }
.sim-legend .lg-chg { background: #fff3c4; padding: 0 3px; }
@media screen and (min-width: 1000px) {
  main:has(> #simulation) { display: grid; grid-template-columns: minmax(0, 1fr) 300px; column-gap: 24px; max-width: 1480px; }
  main:has(> #simulation) > section { grid-column: 1; }
  main > section#simulation { grid-column: 2; grid-row: 1 / span 99; }
  #simulation .sim-panel { position: sticky; top: 48px; max-height: calc(100vh - 60px); overflow-y: auto; }
}
@media screen and (max-width: 999px) {
  #simulation .sim-bar { position: sticky; top: 36px; z-index: 1; background: #f7f8fb; }
}
@media print { #simulation .sim-controls, #simulation .sim-now select, #simulation .sim-legend { display: none; } }
)css";

// The page's own script: it reads the recording once, keeps a copy of every value every few
// hundred scans so that going back is quick, and at each scan shown sets the classes "on"
// (carries power) and "set" (its bit is 1) on the drawing, a net being powered as the
// rung's figure says (data-nets, data-links, each element's data-out).
constexpr std::string_view kRunScript = R"js(
(() => {
  const $ = id => document.getElementById(id);
  const data = JSON.parse($("sim-data").textContent);
  const last = data.scans - 1, ch = data.changes, count = data.kinds.length;
  if (last < 0) return;
  const isVar = Uint8Array.from(data.kinds, k => (k === "v" ? 1 : 0));
  // The scans that changed something, in order, and where each one's changes start in `ch`
  // (at their count): as many as there are changes, however many scans ran.
  const changeScan = [], changeAt = [];
  for (let i = 0, scan = -1; i < ch.length;) {
    scan += ch[i++];
    changeScan.push(scan);
    changeAt.push(i);
    for (let n = ch[i++]; n > 0; n--) i += isVar[ch[i]] ? 2 : 1;
  }
  const values = new Int32Array(count);
  const apply = g => {
    for (let i = changeAt[g], n = ch[i++]; n > 0; n--) {
      const s = ch[i++];
      if (isVar[s]) values[s] = ch[i++]; else values[s] ^= 1;
    }
  };
  // How many scans that changed something come at or before `scan`.
  const changesUpTo = scan => {
    let low = 0, high = changeScan.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (changeScan[mid] <= scan) low = mid + 1; else high = mid;
    }
    return low;
  };
  // The values before every `step`-th change, a few million numbers at most.
  const step = Math.max(64, Math.ceil(count * changeScan.length / 4e6));
  const kept = [];
  for (let g = 0; g < changeScan.length; g++) {
    if (g % step === 0) kept.push(values.slice());
    apply(g);
  }
  if (changeScan.length % step === 0) kept.push(values.slice());
  let now = last, applied = changeScan.length;  // `values` hold the values after scan `now`
  const seek = target => {
    const upTo = changesUpTo(target);
    if (upTo < applied || upTo - applied > step) {
      const k = Math.floor(upTo / step);
      values.set(kept[k]);
      applied = k * step;
    }
    while (applied < upTo) apply(applied++);
    now = target;
  };

  const paint = ladderPainter(data.rungs, data.kinds);
  const cells = [...document.querySelectorAll("#simulation td[data-signal]")]
    .map(td => ({ td, signal: Number(td.dataset.signal) }));
  const mark = (node, name, value) => {
    if (node.classList.contains(name) !== value) node.classList.toggle(name, value);
  };
  let decimals = 0;
  for (let unit = 1e6; data.cycle % unit !== 0 && decimals < 6; unit /= 10) decimals++;

  const slider = $("sim-slider");
  const draw = () => {
    paint(s => values[s]);
    // The values that changed in this very scan are marked.
    const changed = new Set();
    if (applied > 0 && changeScan[applied - 1] === now) {
      for (let i = changeAt[applied - 1], n = ch[i++]; n > 0; n--) {
        changed.add(ch[i]);
        i += isVar[ch[i]] ? 2 : 1;
      }
    }
    for (const cell of cells) {
      cell.td.textContent = values[cell.signal];
      mark(cell.td, "chg", changed.has(cell.signal));
    }
    $("sim-scan").textContent = now;
    $("sim-time").textContent = (now * data.cycle / 1e6).toFixed(decimals) + " s";
    slider.value = now;
  };
  const show = scan => {
    seek(Math.max(0, Math.min(last, scan)));
    draw();
  };

  let playing = false, startedAt = 0, startScan = 0;
  const play = $("sim-play"), speed = $("sim-speed");
  const stop = () => { playing = false; play.textContent = "Play"; };
  const frame = time => {
    if (!playing) return;
    const scansPerSecond = Number(speed.value) * 1e6 / data.cycle;
    const target = startScan + Math.floor((time - startedAt) / 1000 * scansPerSecond);
    if (target !== now) show(target);
    if (now >= last) stop(); else requestAnimationFrame(frame);
  };
  const restart = () => { startedAt = performance.now(); startScan = now; };
  play.addEventListener("click", () => {
    if (playing) return stop();
    if (now >= last) show(0);
    playing = true;
    play.textContent = "Pause";
    restart();
    requestAnimationFrame(frame);
  });
  speed.addEventListener("change", restart);
  slider.addEventListener("input", () => { show(Number(slider.value)); restart(); });
  $("sim-prev").addEventListener("click", () => {
    const g = changesUpTo(now - 1) - 1;
    show(g >= 0 ? changeScan[g] : 0);
  });
  $("sim-next").addEventListener("click", () => {
    const g = changesUpTo(now);
    show(g < changeScan.length ? changeScan[g] : last);
  });
  for (const link of document.querySelectorAll("#simulation a[data-scan]")) {
    link.addEventListener("click", event => { event.preventDefault(); stop(); show(Number(link.dataset.scan)); });
  }
  // "#scan=N" in the address shows scan N.
  const asked = () => /^#scan=(\d+)$/.exec(location.hash);
  addEventListener("hashchange", () => { if (asked()) { stop(); show(Number(asked()[1])); } });
  show(asked() ? Number(asked()[1]) : 0);
})();
)js";

// A page section over one run. Style() and Script() return views into style_ and script_, so both
// texts are built once in the constructor and kept for the section's lifetime.
class RunPart : public PageSection {
 public:
  // The ladder painting's script comes before the run script, because the run script calls
  // ladderPainter as soon as it runs. The styles are joined in the same way, so one text serves
  // both.
  explicit RunPart(RunView view)
      : view_(std::move(view)),
        style_(std::string(kRunStyle).append(kLadderPaintStyle)),
        script_(std::string(kLadderPaintScript).append(kRunScript)) {}
  // The CSS and the script select everything under #simulation, and the wide-screen layout targets
  // section#simulation, so this id and those selectors must change together.
  std::string_view Id() const override { return "simulation"; }
  std::string_view Title() const override { return "Simulation"; }
  std::string_view Style() const override { return style_; }
  std::string_view Script() const override { return script_; }
  void WriteBody(HtmlWriter& html) const override;

 private:
  // Each of these writes one part of the body. WriteBody calls them in page order and passes them
  // one ScanClock built from the cycle.
  void Controls(HtmlWriter& html, const ScanClock& clock) const;
  void Outcome(HtmlWriter& html, const ScanClock& clock) const;
  void Data(HtmlWriter& html) const;

  // Holds the recording only by pointer, and the recording must outlive this section.
  RunView view_;
  std::string style_;
  std::string script_;
};

// Expectations that failed, at most this many listed.
constexpr size_t kFailuresShown = 100;

void RunPart::Controls(HtmlWriter& html, const ScanClock& clock) const {
  const uint64_t scans = view_.recording->Scans();
  // With no scans, only a notice is written and there is no slider or button. The script returns
  // before looking them up, because it stops when scans - 1 is negative.
  if (scans == 0) {
    html.Raw("<p class=\"sim-now\">No scan ran.</p>\n");
    return;
  }
  // The slider runs from 0 to scans - 1, so 500 scans give a max of 499. The speed values are
  // factors of real time: the script plays speed × 1e6 / cycle scans a second, so a 10000 µs cycle
  // runs 100 scans a second at 1× and 1000 at 10×. Scan 0 and clock.Format(0) stand in the text
  // until the script draws.
  html.Raw("<div class=\"sim-bar\"><div class=\"sim-controls\"><input type=\"range\" id=\"sim-slider\" aria-label=\"scan\" min=\"0\" max=\"")
      .Int(static_cast<int64_t>(scans - 1)).Raw("\" value=\"0\">")
      .Raw("<button type=\"button\" id=\"sim-play\">Play</button>")
      .Raw("<button type=\"button\" id=\"sim-prev\" title=\"the last scan before this one that changed something\">")
      .Raw("\u25C0 change</button>")
      .Raw("<button type=\"button\" id=\"sim-next\" title=\"the next scan that changes something\">")
      .Raw("change \u25B6</button></div>\n")
      .Raw("<p class=\"sim-now\">Scan <b id=\"sim-scan\">0</b> of 0\u2013").Int(static_cast<int64_t>(scans - 1))
      .Raw(", <span id=\"sim-time\">").Text(clock.Format(0)).Raw("</span>")
      .Raw("<select id=\"sim-speed\" title=\"speed of play\"><option value=\"0.1\">0.1\u00D7</option>")
      .Raw("<option value=\"1\" selected>1\u00D7</option><option value=\"10\">10\u00D7</option>")
      .Raw("<option value=\"100\">100\u00D7</option></select></p></div>\n");
}

// Writes how long the run lasted and what the stimulus found. The first paragraph ends early when
// there is no stimulus or nothing failed; otherwise it closes with a full stop and is followed by
// the failure list and the note on unchecked expectations.
void RunPart::Outcome(HtmlWriter& html, const ScanClock& clock) const {
  const uint64_t scans = view_.recording->Scans();
  // clock.Format turns a count of scans into a time: 1 gives one cycle, and scans gives the whole
  // run.
  html.Raw("<p class=\"sim-about\">").Int(static_cast<int64_t>(scans)).Raw(" scans, one every ").Text(clock.Format(1))
      .Raw(" (").Text(clock.Format(scans)).Raw(" in all); ");
  if (view_.stimulus.empty()) {
    html.Raw("no stimulus: every input stays 0.</p>\n");
    return;
  }
  html.Raw("stimulus <code>").Text(view_.stimulus).Raw("</code>");
  // Reached only with a stimulus. When nothing failed and nothing was left unchecked, the count of
  // expectations chooses between the two closing phrases.
  if (view_.failures.empty() && view_.unchecked == 0) {
    html.Raw(view_.expectations == 0 ? ", which expects nothing.</p>\n" : ": every expectation held.</p>\n");
    return;
  }
  html.Raw(".</p>\n");
  if (!view_.failures.empty()) {
    html.Raw("<p class=\"sim-failed\">").Int(static_cast<int64_t>(view_.failures.size()))
        .Raw(view_.failures.size() == 1 ? " expectation failed:" : " expectations failed:").Raw("</p>\n<ul>\n");
    // At most kFailuresShown failures are listed, so 130 failures list 100 and end with "and 30
    // more". The script reads each link's data-scan, stops play and shows that scan instead of
    // following the link.
    for (size_t i = 0; i < view_.failures.size() && i < kFailuresShown; ++i) {
      const ExpectationFailure& failure = view_.failures[i];
      html.Raw("<li><a href=\"#simulation\" data-scan=\"").Int(static_cast<int64_t>(failure.scan)).Raw("\">line ")
          .Int(failure.line).Raw(", ").Text(clock.Format(failure.scan)).Raw(" (scan ")
          .Int(static_cast<int64_t>(failure.scan)).Raw(")</a>: expected <code>").Text(failure.name).Raw("=")
          .Int(failure.expected).Raw("</code>, got ").Int(failure.got).Raw("</li>\n");
    }
    if (view_.failures.size() > kFailuresShown) {
      html.Raw("<li>and ").Int(static_cast<int64_t>(view_.failures.size() - kFailuresShown)).Raw(" more</li>\n");
    }
    html.Raw("</ul>\n");
  }
  // Unchecked expectations get their own paragraph, which can follow the failure list.
  if (view_.unchecked > 0) {
    html.Raw("<p class=\"sim-failed\">").Int(static_cast<int64_t>(view_.unchecked))
        .Raw(view_.unchecked == 1 ? " expectation comes after the last scan and was not checked.</p>\n"
                                  : " expectations come after the last scan and were not checked.</p>\n");
  }
}

// The recording as JSON, in a script element the browser does not run.
void RunPart::Data(HtmlWriter& html) const {
  // The kind letters follow the recording's signal order, so the script's signal numbers index
  // both kinds and its value array.
  const RunRecording& recording = *view_.recording;
  html.Raw("<script type=\"application/json\" id=\"sim-data\">{\"scans\":")
      .Int(static_cast<int64_t>(recording.Scans())).Raw(",\"cycle\":").Int(view_.cycleMicros).Raw(",\"kinds\":\"");
  // The kind letters go straight to the underlying LineWriter, one character per signal.
  LineWriter& out = html.Out();
  for (const RunRecording::Signal& signal : recording.Signals()) {
    out.Put(signal.kind == RunRecording::Signal::Kind::kVariable ? 'v'
            : signal.kind == RunRecording::Signal::Kind::kBit   ? 'b'
                                                                 : 'p');
  }
  html.Raw("\",\n\"rungs\":[");
  // Each rung becomes one array of signal numbers, with -1 for none, in the order rungSignals
  // holds them. An empty rungSignals gives "rungs":[].
  for (size_t r = 0; r < view_.rungSignals.size(); ++r) {
    html.Raw(r > 0 ? ",\n[" : "[");
    for (size_t i = 0; i < view_.rungSignals[r].size(); ++i) html.Raw(i > 0 ? "," : "").Int(view_.rungSignals[r][i]);
    html.Raw("]");
  }
  // Changes() is pasted in as the array's body. The script reads it in groups: the distance from
  // the previous group's scan (the first group counts from -1), a count, then for each change a
  // signal and, for a variable, its new value. A bit or power signal just flips. With kinds "pbv",
  // [0,1,1,2,2,0,2,42] flips signal 1 at scan 0, then at scan 2 flips signal 0 and sets signal 2
  // to 42.
  html.Raw("],\n\"changes\":[").Raw(recording.Changes()).Raw("]}</script>\n");
}

void RunPart::WriteBody(HtmlWriter& html) const {
  const ScanClock clock(view_.cycleMicros);
  // Everything except the JSON sits in the sim-panel div, which the wide-screen style keeps sticky
  // beside the rungs. Data comes last, after the panel closes.
  html.Raw("<div class=\"sim-panel\">\n");
  Controls(html, clock);
  html.Raw("<table class=\"sim-watch\">\n<thead><tr><th>Watched</th><th>Value</th></tr></thead>\n<tbody>\n");
  // Each watched value gets a cell whose data-signal is its recording signal, with 0 as its text.
  // The script rewrites that text at every scan shown and marks the cell chg when its signal
  // changed in that scan.
  for (const RunView::Watch& watch : view_.watches) {
    html.Raw("<tr><td><code>").Text(watch.name).Raw("</code></td><td class=\"v\" data-signal=\"")
        .Int(watch.signal).Raw("\">0</td></tr>\n");
  }
  // The legend's swatches use the painted colours: green for power, amber for a set bit, and the
  // pale yellow of td.v.chg for a changed value.
  html.Raw("</tbody>\n</table>\n<p class=\"sim-legend\"><span class=\"lg-power\">\u2501</span> carried power in ")
      .Raw("the scan, <span class=\"lg-set\">name</span> its bit is 1 after it, <span class=\"lg-chg\">value</span> ")
      .Raw("changed in it</p>\n");
  Outcome(html, clock);
  html.Raw("</div>\n");
  Data(html);
}

}  // namespace

// Takes the view by move. The recording pointer inside it is kept as it is; the recording itself
// is not copied.
std::unique_ptr<PageSection> RunSection(RunView view) { return std::make_unique<RunPart>(std::move(view)); }
