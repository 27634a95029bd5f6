/*
 * Holds two texts for pages to embed: a script defining ladderPainter and the style sheet for the
 * classes it sets. The script reads every drawn rung once up front, pairing each element group
 * with its two signals, collecting the rung's links and wires, and indexing which rungs show each
 * signal, so a later paint can limit itself to the rungs a change touches. Link propagation stops
 * after a pass that powers nothing new; each pass that does powers a net through a link no later
 * pass can use again, so one pass more than the link count always suffices. Classes and text are
 * written only where they differ from what is shown.
 */
#include "sim/ladder_paint.h"

// A net is powered as the rung's figure says (data-nets, data-links, each element's
// data-out): net 0 is the left rail, and an element that carries power powers its output net.
const std::string_view kLadderPaintScript = R"js(
const ladderPainter = (rungData, kinds) => {
  const $ = id => document.getElementById(id);
  const rungs = [];
  for (const figure of document.querySelectorAll("figure.rung")) {
    if (!figure.querySelector("svg.ladder")) continue;  // a rung too large to draw
    const number = figure.id.slice(5), signals = rungData[Number(number) - 1] || [];
    const elements = [];
    for (let e = 0; 2 * e < signals.length; e++) {
      const g = $("r" + number + "e" + e);
      if (!g) continue;
      const item = { g, power: signals[2 * e], bit: signals[2 * e + 1], out: Number(g.dataset.out) };
      // A timer's or counter's count is shown inside its box, on the line kept for it.
      const line = g.querySelector("text.val");
      if (item.bit >= 0 && kinds[item.bit] === "v" && line) item.text = line;
      elements.push(item);
    }
    const links = (figure.dataset.links || "").split(" ").filter(Boolean).map(l => l.split(">").map(Number));
    const wires = [...figure.querySelectorAll("path.w")].map(w => ({ w, net: Number(w.dataset.net) }));
    rungs.push({ nets: Number(figure.dataset.nets), links, elements, wires });
  }
  const mark = (node, name, value) => {
    if (node.classList.contains(name) !== value) node.classList.toggle(name, value);
  };
  // The rungs that show each signal, so a frame repaints only the rungs it changes.
  const rungsOf = new Map();
  rungs.forEach((rung, r) => {
    for (const e of rung.elements) {
      for (const s of [e.power, e.bit]) {
        if (s < 0) continue;
        const list = rungsOf.get(s) || [];
        if (list[list.length - 1] !== r) list.push(r);
        rungsOf.set(s, list);
      }
    }
  });
  const paintRung = (rung, valueOf) => {
    const on = s => s >= 0 && valueOf(s) !== 0;
    const power = new Uint8Array(rung.nets);
    power[0] = 1;
    for (const e of rung.elements) if (on(e.power)) power[e.out] = 1;
    for (let again = true, pass = 0; again && pass <= rung.links.length; pass++) {
      again = false;
      for (const [a, b] of rung.links) if (power[a] && !power[b]) power[b] = again = 1;
    }
    for (const e of rung.elements) {
      mark(e.g, "on", on(e.power));
      if (e.text) {
        const shown = String(valueOf(e.bit));
        if (e.text.textContent !== shown) e.text.textContent = shown;
      } else if (e.bit >= 0) {
        mark(e.g, "set", on(e.bit));
      }
    }
    for (const wire of rung.wires) mark(wire.w, "on", power[wire.net] === 1);
  };
  // Every rung, or with `changed` (signals) only the rungs that show one of them.
  return (valueOf, changed) => {
    if (!changed) {
      for (const rung of rungs) paintRung(rung, valueOf);
      return;
    }
    const touched = new Set();
    for (const s of changed) for (const r of rungsOf.get(s) || []) touched.add(r);
    for (const r of touched) paintRung(rungs[r], valueOf);
  };
};
)js";

// The classes the script toggles: on for a powered wire or element, set for an element whose bit
// is 1; text.val styles the count line the script fills for value signals. Every rule starts with
// svg.ladder, so it reaches only elements inside the ladder drawings.
const std::string_view kLadderPaintStyle = R"css(
svg.ladder .w.on { stroke: #12a150; stroke-width: 3.2; }
svg.ladder g.el.on .s { stroke: #12a150; stroke-width: 2.6; }
svg.ladder g.el.on rect.s { fill: #e3f7ea; }
svg.ladder g.el.on text.cl { fill: #12a150; }
svg.ladder g.el.set text.nm { fill: #5a3b00; font-weight: 700; stroke: #ffd95e; stroke-width: 5px; paint-order: stroke; stroke-linejoin: round; }
svg.ladder text.val { font-size: 10px; text-anchor: middle; fill: #1f4fa8; font-variant-numeric: tabular-nums; }
)css";
