// The ladder drawn as text: every rung between two rails, its comments above it, each
// element a fixed symbol with its label above, rungs wider than the page cut into parts.
#pragma once
#include <cstdint>
#include <string_view>

class ELEM_PROGRAM;
class LineWriter;

struct TextDiagramStyle {
  bool unicode = false;  // box-drawing characters; otherwise ASCII only
  int64_t width = 80;    // terminal columns a rung may take before it is cut
};

// Draws every rung of `program`, in order, under a line naming `title`.
void DrawTextDiagram(const ELEM_PROGRAM& program, std::string_view title, const TextDiagramStyle& style,
                     LineWriter& out);
