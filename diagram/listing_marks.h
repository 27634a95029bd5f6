// Where each rung's code lies in a listing, found while the listing is written: it passes the
// listing's bytes on to their sink and counts them, and the compiler marks each rung's start.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "io/line_writer.h"

class VM_COMPILER;

// Byte offsets in a listing: each rung's first line, and just after the last rung's code.
struct RungSpans {
  std::vector<uint64_t> start;
  uint64_t end = 0;
};

class ListingMarks : public OutputSink {
 public:
  explicit ListingMarks(OutputSink& to) : to_(to) {}

  bool Write(std::string_view bytes) override {
    written_ += bytes.size();
    return to_.Write(bytes);
  }
  std::string Reason() const override { return to_.Reason(); }

  // Marks every rung `vmc` compiles from now on; `writer` is the compiler's, writing here.
  void Follow(VM_COMPILER& vmc, LineWriter& writer);
  // Marks the end of the last rung's code.
  void MarkEnd(LineWriter& writer);

  RungSpans spans;

 private:
  OutputSink& to_;
  uint64_t written_ = 0;
};
