// The script that paints a run's values on the rungs' drawings, shared by the simulation page
// and the live page: power in green, set bits marked, timers' and counters' values inside their boxes.
#pragma once
#include <string_view>

// Defines `ladderPainter(rungs, kinds)`: `rungs` per rung, for each element in the order of
// its id ("rNeI"), the signal of the power leaving it and of its bit or value (-1 for none);
// `kinds` one letter per signal ("p", "b", "v"). It returns `paint(valueOf, changed)`, which
// shows the values `valueOf(signal)` gives: on every rung, or, given the signals that changed,
// on the rungs that show them.
extern const std::string_view kLadderPaintScript;
// The style the painted drawing uses.
extern const std::string_view kLadderPaintStyle;
