// Where each rung's code lies in a listing, found while the listing is written: it passes the
// listing's bytes on to their sink and counts them, and the compiler marks each rung's start.
// It can also mark where each element's code ends, for showing a run on the diagram.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "io/line_writer.h"

class ELEM;
class VM_COMPILER;
struct Symbol;

// Where each rung's code starts in a listing, and where the last rung's code ends: as byte
// offsets, and as the lines (from 1) that hold them, a rung that starts inside a line (after
// a label left open) counting from the next line.
struct RungSpans {
  std::vector<uint64_t> start;
  uint64_t end = 0;
  std::vector<int64_t> startLine;
  int64_t endLine = 0;
};

// Where an element's code ends: the listing line (from 1) that follows it, and the bit that
// holds the power leaving it there.
struct ElementEnd {
  const ELEM* element;
  int64_t nextLine;
  const Symbol* state;
};

class ListingMarks : public OutputSink {
 public:
  explicit ListingMarks(OutputSink& to) : to_(to) {}

  bool Write(std::string_view bytes) override;
  std::string Reason() const override { return to_.Reason(); }

  // Marks every rung `vmc` compiles from now on; `writer` is the compiler's, writing here.
  void Follow(VM_COMPILER& vmc, LineWriter& writer);
  // Also marks where every element's code ends, by the line `vmc` is writing.
  void FollowElements(VM_COMPILER& vmc);
  // Marks the end of the last rung's code.
  void MarkEnd(LineWriter& writer);

  RungSpans spans;
  std::vector<ElementEnd> elementEnds;

 private:
  // The line (from 1) at the next byte written, or after it when that byte continues a line.
  int64_t LineHere() const { return lineEnds_ + (atLineStart_ ? 1 : 2); }

  OutputSink& to_;
  uint64_t written_ = 0;
  int64_t lineEnds_ = 0;
  bool atLineStart_ = true;
};
