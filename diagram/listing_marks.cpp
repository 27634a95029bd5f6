#include "diagram/listing_marks.h"

#include "vm/vm_compiler.h"

void ListingMarks::Follow(VM_COMPILER& vmc, LineWriter& writer) {
  vmc.onRungStart = [this, &writer] {
    writer.Flush();
    spans.start.push_back(written_);
  };
}

void ListingMarks::MarkEnd(LineWriter& writer) {
  writer.Flush();
  spans.end = written_;
}
