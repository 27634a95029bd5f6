/*
 * Passes every byte on to the wrapped sink while counting bytes and line ends, so the compiler's
 * callbacks can record where each rung's code starts and where the last rung's ends, both as a
 * byte offset and as a line number.
 */
#include "diagram/listing_marks.h"

#include <algorithm>

#include "vm/vm_compiler.h"

bool ListingMarks::Write(std::string_view bytes) {
  if (bytes.empty()) return to_.Write(bytes);
  written_ += bytes.size();
  lineEnds_ += std::count(bytes.begin(), bytes.end(), '\n');
  atLineStart_ = bytes.back() == '\n';
  return to_.Write(bytes);
}

void ListingMarks::Follow(VM_COMPILER& vmc, LineWriter& writer) {
  vmc.onRungStart = [this, &writer] {
    // The flush comes first so that the counts include everything the compiler has buffered before
    // this rung begins.
    writer.Flush();
    spans.start.push_back(written_);
    spans.startLine.push_back(LineHere());
  };
}

void ListingMarks::FollowElements(VM_COMPILER& vmc) {
  // The emitter counts its lines: no flush at every element.
  vmc.onElementEnd = [this, &vmc](const ELEM& element, const Symbol& state) {
    elementEnds.push_back({&element, vmc.LineNumber(), &state});
  };
}

void ListingMarks::MarkEnd(LineWriter& writer) {
  writer.Flush();
  spans.end = written_;
  spans.endLine = LineHere();
}
