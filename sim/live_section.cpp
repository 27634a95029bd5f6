/*
 * Builds the page's Live section: a control panel, a watch table with force buttons, a legend and
 * a JSON block, with the style and script that drive them in the browser. The script parses that
 * JSON, keeps every signal's value in one Int32Array, applies each server-sent frame to it and
 * redraws at most once per animation frame. A frame marked full zeroes all values and repaints
 * every rung; others repaint only the rungs showing the signals they set. User actions go back as
 * JSON POSTs to /api/set, /api/force, /api/release and /api/run. Ids and classes written here are
 * those the script looks up.
 */
#include "sim/live_section.h"

#include "io/line_writer.h"
#include "sim/ladder_paint.h"

namespace {

// At 1000px wide or more the page becomes two columns, this section in the right one spanning
// every row and every other section in the left; the panel sticks below the top and scrolls on its
// own. The forced and input classes are the ones the script adds.
constexpr std::string_view kLiveStyle = R"css(
#live .sim-panel { background: #f7f8fb; border: 1px solid var(--line); border-radius: 6px; padding: 10px 12px; }
#live .sim-controls { display: flex; flex-wrap: wrap; align-items: center; gap: 6px; }
#live button, #live select, #live input { font: inherit; font-size: 13px; padding: 2px 6px; }
#live input.name { width: 9em; }
#live input.num { width: 6em; }
#live .sim-now { font-variant-numeric: tabular-nums; margin: 6px 0; }
#live table { width: 100%; margin: 6px 0; }
#live td.v { text-align: right; font-variant-numeric: tabular-nums; font-family: ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace; }
#live td.f { white-space: nowrap; }
#live td.f button { padding: 0 5px; font-size: 12px; }
#live tr.forced td.v { background: #f1dcff; font-weight: 700; }
#live .live-msg { color: #b3261e; min-height: 1.2em; font-size: 13px; margin: 4px 0; }
#live .sim-about, #live .sim-legend { color: var(--muted); font-size: 13px; margin: 6px 0; }
#live .live-link.down { color: #b3261e; }
.sim-legend .lg-power { color: #12a150; font-weight: 700; }
.sim-legend .lg-set { background: #ffd95e; padding: 0 3px; }
.sim-legend .lg-forced { background: #f1dcff; padding: 0 3px; }
svg.ladder g.el.input { cursor: pointer; pointer-events: bounding-box; }
svg.ladder g.el.input:hover .s { stroke: #1f4fa8; }
svg.ladder g.el.forced text.nm { fill: #6a1b9a; font-style: italic; text-decoration: underline; }
#target tr.input { cursor: pointer; }
#target tr.input:hover { background: #eef3ff; }
@media screen and (min-width: 1000px) {
  main:has(> #live) { display: grid; grid-template-columns: minmax(0, 1fr) 320px; column-gap: 24px; max-width: 1480px; }
  main:has(> #live) > section { grid-column: 1; }
  main > section#live { grid-column: 2; grid-row: 1 / span 99; }
  #live .sim-panel { position: sticky; top: 48px; max-height: calc(100vh - 60px); overflow-y: auto; }
}
)css";

// Frames come from the server as the values that changed; the page applies them and paints
// once per animation frame. Requests go back as JSON, from this page's own origin.
constexpr std::string_view kLiveScript = R"js(
(() => {
  const $ = id => document.getElementById(id);
  const data = JSON.parse($("live-data").textContent);
  const values = new Int32Array(data.kinds.length);
  const paint = ladderPainter(data.rungs, data.kinds);
  const key = name => name.toUpperCase();
  const inputs = new Set(data.inputs.map(key));
  const signalOf = new Map();  // a name's bit or value, as the drawing or the watch list has it
  for (const w of data.watches) signalOf.set(key(w.name), w.signal);
  for (const figure of document.querySelectorAll("figure.rung")) {
    const signals = data.rungs[Number(figure.id.slice(5)) - 1] || [];
    for (const g of figure.querySelectorAll("g.el.contact, g.el.coil")) {
      const s = signals[2 * Number(g.id.slice(g.id.indexOf("e") + 1)) + 1];
      if (s >= 0 && !signalOf.has(key(g.dataset.name))) signalOf.set(key(g.dataset.name), s);
    }
  }
  let state = { scan: -1, time_us: 0, mode: "run", speed: 1, forced: {} };
  const msg = text => { $("live-msg").textContent = text; };
  const post = (path, body) =>
    fetch(path, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) })
      .then(async r => msg(r.ok ? "" : (await r.json().catch(() => ({ error: r.statusText }))).error))
      .catch(() => msg("the server does not answer"));
  const toggle = name => post("/api/set", { name, value: values[signalOf.get(key(name))] ? 0 : 1 });

  // An input's contact takes a click anywhere on its symbol and name, not only on its strokes
  // (its style makes its whole box take the pointer); one listener serves them all.
  for (const g of document.querySelectorAll("figure.rung g.el.contact")) {
    if (!inputs.has(key(g.dataset.name))) continue;
    g.classList.add("input");
    g.setAttribute("role", "button");
  }
  document.addEventListener("click", event => {
    const g = event.target.closest && event.target.closest("figure.rung g.el.input");
    if (g) toggle(g.dataset.name);
  });
  for (const tr of document.querySelectorAll("#target tr[data-name]")) {
    if (!inputs.has(key(tr.dataset.name)) || !signalOf.has(key(tr.dataset.name))) continue;
    tr.classList.add("input");
    tr.title = "click to toggle";
    tr.addEventListener("click", () => toggle(tr.dataset.name));
  }
  const rows = [...document.querySelectorAll("#live tr[data-name]")];
  for (const tr of rows) {
    const name = tr.dataset.name;
    tr.querySelector(".f1")?.addEventListener("click", () => post("/api/force", { name, value: 1 }));
    tr.querySelector(".f0")?.addEventListener("click", () => post("/api/force", { name, value: 0 }));
    tr.querySelector(".fv")?.addEventListener("click", () => {
      const value = Number(tr.querySelector("input.num").value);
      if (Number.isInteger(value)) post("/api/force", { name, value }); else msg("a whole number, please");
    });
    tr.querySelector(".rel").addEventListener("click", () => post("/api/release", { name }));
  }
  $("live-force").addEventListener("submit", event => {
    event.preventDefault();
    const value = Number($("live-force-value").value);
    if (!Number.isInteger(value)) return msg("a whole number, please");
    post("/api/force", { name: $("live-force-name").value.trim(), value });
  });
  $("live-release-all").addEventListener("click", () => post("/api/release", {}));
  $("live-run").addEventListener("click", () => post("/api/run", { mode: state.mode === "run" ? "pause" : "run" }));
  $("live-step").addEventListener("click", () => post("/api/run", { mode: "step" }));
  $("live-reset").addEventListener("click", () => post("/api/run", { mode: "reset" }));
  $("live-speed").addEventListener("change", () => {
    const speed = $("live-speed").value;
    post("/api/run", { mode: state.mode, speed: speed === "max" ? "max" : Number(speed) });
  });

  let decimals = 0;
  for (let unit = 1e6; data.cycle % unit !== 0 && decimals < 6; unit /= 10) decimals++;
  // What changed since the last drawing: the signals, or everything (null).
  let changed = null, forcedShown = null;
  const named = [...document.querySelectorAll("figure.rung g.el.contact, figure.rung g.el.coil")];
  const draw = () => {
    pending = false;
    paint(s => values[s], changed);
    changed = [];
    const forced = new Set(Object.keys(state.forced).map(key));
    const forcedNow = [...forced].sort().join("\n");
    if (forcedNow !== forcedShown) {
      forcedShown = forcedNow;
      for (const g of named) {
        const is = forced.has(key(g.dataset.name));
        if (g.classList.contains("forced") !== is) g.classList.toggle("forced", is);
      }
    }
    for (const tr of rows) {
      const v = tr.querySelector("td.v"), shown = String(values[Number(v.dataset.signal)]);
      if (v.textContent !== shown) v.textContent = shown;
      const is = forced.has(key(tr.dataset.name));
      if (tr.classList.contains("forced") !== is) tr.classList.toggle("forced", is);
    }
    $("live-scan").textContent = state.scan;
    $("live-time").textContent = (Math.max(state.scan, 0) * data.cycle / 1e6).toFixed(decimals) + " s";
    $("live-run").textContent = state.mode === "run" ? "Pause" : "Run";
    const speed = String(state.speed);
    if ($("live-speed").value !== speed) $("live-speed").value = speed;
    $("live-forced").textContent = forced.size === 0 ? "nothing forced"
      : Object.entries(state.forced).map(([n, v]) => n + "=" + v).join(", ") + " forced";
    if (state.fault) msg("the machine stopped: " + state.fault);
  };
  let pending = false;
  const link = $("live-link");
  const connect = () => {
    const events = new EventSource("/api/events");
    events.onopen = () => { link.textContent = "live"; link.classList.remove("down"); };
    events.onmessage = event => {
      const frame = JSON.parse(event.data);
      if (frame.full) values.fill(0);
      for (let i = 0; i < frame.set.length; i += 2) values[frame.set[i]] = frame.set[i + 1];
      if (frame.full) changed = null;
      else if (changed) for (let i = 0; i < frame.set.length; i += 2) changed.push(frame.set[i]);
      state = frame;
      if (!pending) { pending = true; requestAnimationFrame(draw); }
    };
    events.onerror = () => { link.textContent = "reconnecting\u2026"; link.classList.add("down"); };
  };
  connect();
})();
)js";

// A page section whose style and script are fixed texts joined once at construction, so Style and
// Script can return views into members that live as long as the section.
class LivePart : public PageSection {
 public:
  // The painter script comes first because the live script, which runs at once, calls
  // ladderPainter; the painter's style is appended to the live style likewise.
  explicit LivePart(LiveView view)
      : view_(std::move(view)),
        style_(std::string(kLiveStyle).append(kLadderPaintStyle)),
        script_(std::string(kLadderPaintScript).append(kLiveScript)) {}
  // The style and script select this section as #live, so they match only if the page gives it
  // this id.
  std::string_view Id() const override { return "live"; }
  std::string_view Title() const override { return "Live"; }
  std::string_view Style() const override { return style_; }
  std::string_view Script() const override { return script_; }
  void WriteBody(HtmlWriter& html) const override;

 private:
  void Controls(HtmlWriter& html) const;
  void Watches(HtmlWriter& html) const;
  void Data(HtmlWriter& html) const;

  LiveView view_;
  std::string style_;
  std::string script_;
};

// Writes the buttons, speed choice and status lines the script finds by id: live-run is relabelled
// Pause or Run from the mode each frame reports, live-step posts mode step, live-reset posts mode
// reset, and live-speed's option value goes back as the speed, max as text and the others as
// numbers.
void LivePart::Controls(HtmlWriter& html) const {
  html.Raw("<div class=\"sim-controls\">")
      .Raw("<button type=\"button\" id=\"live-run\">Pause</button>")
      .Raw("<button type=\"button\" id=\"live-step\" title=\"pause and run one scan\">Step</button>")
      .Raw("<select id=\"live-speed\" title=\"speed\"><option value=\"1\" selected>1\u00D7</option>")
      .Raw("<option value=\"10\">10\u00D7</option><option value=\"max\">as fast as it goes</option></select>")
      .Raw("<button type=\"button\" id=\"live-reset\" title=\"power-up: every value 0, nothing forced\">Reset</button>")
      .Raw("</div>\n<p class=\"sim-now\">Scan <b id=\"live-scan\">-</b>, <span id=\"live-time\">0 s</span> \u00B7 ")
      .Raw("<span id=\"live-link\" class=\"live-link\">connecting\u2026</span></p>\n")
      .Raw("<p class=\"live-msg\" id=\"live-msg\" role=\"status\"></p>\n");
}

// One row per watch, with the name in data-name and the signal number in the value cell's
// data-signal; the script rewrites that cell from its value array on each drawing and posts forces
// by the row's name.
void LivePart::Watches(HtmlWriter& html) const {
  html.Raw("<table class=\"sim-watch\">\n<thead><tr><th>Watched</th><th>Value</th><th>Force</th></tr></thead>\n<tbody>\n");
  for (const RunView::Watch& watch : view_.watches) {
    // A variable takes any whole number, so its row gets a number input and a Force button; a bit
    // gets fixed 1 and 0 buttons. The script tells them apart by class: fv, f1 and f0.
    const bool variable = view_.kinds[watch.signal] == 'v';
    html.Raw("<tr data-name=\"").Text(watch.name).Raw("\"><td><code>").Text(watch.name)
        .Raw("</code></td><td class=\"v\" data-signal=\"").Int(watch.signal).Raw("\">0</td><td class=\"f\">");
    if (variable) {
      html.Raw("<input class=\"num\" type=\"number\" step=\"1\" aria-label=\"value to force\">")
          .Raw("<button type=\"button\" class=\"fv\">Force</button>");
    } else {
      html.Raw("<button type=\"button\" class=\"f1\" title=\"force to 1\">1</button>")
          .Raw("<button type=\"button\" class=\"f0\" title=\"force to 0\">0</button>");
    }
    // Every row gets the rel button, since the script looks one up on every data-name row in the
    // section.
    html.Raw("<button type=\"button\" class=\"rel\" title=\"release the force\">\u2715</button></td></tr>\n");
  }
  // This form forces any name, not only watched ones; the script intercepts its submit and posts
  // only when the value is a whole number. live-forced is rewritten on each drawing with the
  // forced names and values.
  html.Raw("</tbody>\n</table>\n")
      .Raw("<form id=\"live-force\" class=\"sim-controls\"><input class=\"name\" id=\"live-force-name\" ")
      .Raw("placeholder=\"any name\" aria-label=\"name to force\" required><input class=\"num\" id=\"live-force-value\" ")
      .Raw("type=\"number\" step=\"1\" value=\"1\" aria-label=\"value\"><button type=\"submit\">Force</button>")
      .Raw("<button type=\"button\" id=\"live-release-all\">Release all</button></form>\n")
      .Raw("<p class=\"sim-about\" id=\"live-forced\">nothing forced</p>\n");
}

// Emits the JSON the script parses from #live-data: the cycle in microseconds, kinds as one letter
// per signal, the watches with name and signal, the input names, and per rung the flat list of
// signal pairs the painter reads. Names go through JsonString; kinds goes in raw, as KindsOf fills
// it with p, b and v only.
void LivePart::Data(HtmlWriter& html) const {
  // The script derives the time display's decimals from cycle: for 2500 it counts 1, 2, 3, 4 while
  // 2500 is not a multiple of 1e6, 1e5, 1e4 and 1000, stops at 100, and so shows times such as
  // 0.0025 s.
  html.Raw("<script type=\"application/json\" id=\"live-data\">{\"cycle\":").Int(view_.cycleMicros)
      .Raw(",\"kinds\":\"").Raw(view_.kinds).Raw("\",\n\"watches\":[");
  for (size_t i = 0; i < view_.watches.size(); ++i) {
    // The comma goes before every entry but the first, so the array has no leading or trailing
    // comma for JSON.parse to refuse.
    html.Raw(i > 0 ? ",{\"name\":" : "{\"name\":");
    html.JsonString(view_.watches[i].name);
    html.Raw(",\"signal\":").Int(view_.watches[i].signal).Raw("}");
  }
  html.Raw("],\n\"inputs\":[");
  for (size_t i = 0; i < view_.inputs.size(); ++i) {
    if (i > 0) html.Raw(",");
    html.JsonString(view_.inputs[i]);
  }
  html.Raw("],\n\"rungs\":[");
  for (size_t r = 0; r < view_.rungSignals.size(); ++r) {
    // Rungs are separated by a line break as well as a comma, whitespace JSON allows.
    html.Raw(r > 0 ? ",\n[" : "[");
    for (size_t i = 0; i < view_.rungSignals[r].size(); ++i) html.Raw(i > 0 ? "," : "").Int(view_.rungSignals[r][i]);
    html.Raw("]");
  }
  html.Raw("]}</script>\n");
}

// Writes the panel in the order controls, watches, legend and about line, and places the JSON
// block after the panel's closing div.
void LivePart::WriteBody(HtmlWriter& html) const {
  html.Raw("<div class=\"sim-panel\">\n");
  Controls(html);
  Watches(html);
  html.Raw("<p class=\"sim-legend\"><span class=\"lg-power\">\u2501</span> carries power, ")
      .Raw("<span class=\"lg-set\">name</span> its bit is 1, <span class=\"lg-forced\">value</span> forced; ")
      .Raw("click an input's contact or its I/O row to toggle it</p>\n<p class=\"sim-about\">One scan every ")
      .Int(view_.cycleMicros).Raw(" \u00B5s");
  // The stimulus is named only when there is one.
  if (!view_.stimulus.empty()) html.Raw(", stimulus <code>").Text(view_.stimulus).Raw("</code>");
  // The link points at the server's /api/session.stim, and the download attribute saves it as
  // session.stim.
  html.Raw(". <a href=\"/api/session.stim\" download=\"session.stim\">Download the session</a> as a stimulus file.</p>\n")
      .Raw("</div>\n");
  Data(html);
}

}  // namespace

// The view is moved into the section and the caller owns the section that comes back.
std::unique_ptr<PageSection> LiveSection(LiveView view) { return std::make_unique<LivePart>(std::move(view)); }
