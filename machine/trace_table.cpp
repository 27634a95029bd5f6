#include "machine/trace_table.h"

#include <algorithm>

#include "io/line_writer.h"

namespace {
constexpr size_t kScanWidth = 6;
constexpr size_t kTimeWidth = 9;
constexpr size_t kVariableWidth = 6;
}  // namespace

TraceTable::TraceTable(LineWriter& out, const ScanClock& clock, std::span<const Watched> watches,
                       bool everyScan)
    : out_(out), clock_(clock), everyScan_(everyScan) {
  Cell("scan", kScanWidth);
  Cell("time", kTimeWidth);
  for (const Watched& watched : watches) {
    const size_t least = watched.kind == Watched::Kind::kBit ? 1 : kVariableWidth;
    widths_.push_back(std::max(least, watched.name.size()));
    Cell(watched.name, widths_.back());
  }
  out_.EndLine();
}

void TraceTable::Cell(std::string_view text, size_t width) {
  out_.Put(' ');
  for (size_t i = text.size(); i < width; ++i) out_.Put(' ');
  out_.Put(text);
}

void TraceTable::AfterScan(uint64_t scan, std::span<const int32_t> values) {
  const bool changed =
      !std::equal(values.begin(), values.end(), previous_.begin(), previous_.end());
  if (!everyScan_ && !first_ && !changed) return;
  first_ = false;
  previous_.assign(values.begin(), values.end());
  Cell(std::to_string(scan), kScanWidth);
  Cell(clock_.FormatShort(scan), kTimeWidth);
  for (size_t i = 0; i < values.size(); ++i) Cell(std::to_string(values[i]), widths_[i]);
  out_.EndLine();
}
