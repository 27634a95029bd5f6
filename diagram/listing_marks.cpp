#include "diagram/listing_marks.h"

#include <algorithm>

#include "vm/vm_compiler.h"

bool ListingMarks::Write(std::string_view bytes) {
  written_ += bytes.size();
  if (countLines_) lines_ += std::count(bytes.begin(), bytes.end(), '\n');
  return to_.Write(bytes);
}

void ListingMarks::Follow(VM_COMPILER& vmc, LineWriter& writer) {
  vmc.onRungStart = [this, &writer] {
    writer.Flush();
    spans.start.push_back(written_);
  };
}

void ListingMarks::FollowElements(VM_COMPILER& vmc, LineWriter& writer) {
  countLines_ = true;
  vmc.onElementEnd = [this, &writer](const ELEM& element, const Symbol& state) {
    writer.Flush();
    elementEnds.push_back({&element, lines_ + 1, &state});
  };
}

void ListingMarks::MarkEnd(LineWriter& writer) {
  writer.Flush();
  spans.end = written_;
}
