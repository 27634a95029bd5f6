/*
 * Writes the simulator's trace as a right-aligned text table through a LineWriter. The constructor
 * fixes every column's width and writes the header row. AfterScan, for each scan it is given,
 * writes one row with the scan, its time and each watched value, or skips the scan when rows are
 * kept only for changes. `previous_` and `first_` carry the last written values from one call to
 * the next.
 */
#include "machine/trace_table.h"

#include <algorithm>
#include <string>

#include "io/line_writer.h"
#include "text/printable.h"

namespace {
constexpr size_t kScanWidth = 6;
constexpr size_t kTimeWidth = 9;
constexpr size_t kVariableWidth = 11;  // "-2147483648"
}  // namespace

// Times grow with the scan, so the last scan's is the widest.
TraceTable::TraceTable(LineWriter& out, const ScanClock& clock, std::span<const Watched> watches,
                       bool everyScan, uint64_t lastScan)
    : out_(out),
      clock_(clock),
      everyScan_(everyScan),
      scanWidth_(std::max(kScanWidth, std::to_string(lastScan).size())),
      timeWidth_(std::max(kTimeWidth, clock.FormatShort(lastScan).size())) {
  Cell("scan", scanWidth_);
  Cell("time", timeWidth_);
  for (const Watched& watched : watches) {
    const size_t least = watched.kind == Watched::Kind::kBit ? 1 : kVariableWidth;
    const std::string name = Printable(watched.name);
    widths_.push_back(std::max(least, name.size()));
    Cell(name, widths_.back());
  }
  out_.EndLine();
}

void TraceTable::Cell(std::string_view text, size_t width) {
  out_.Put(' ');
  // Right-aligns the text after one blank; a text wider than its column is written whole, not cut.
  for (size_t i = text.size(); i < width; ++i) out_.Put(' ');
  out_.Put(text);
}

void TraceTable::AfterScan(uint64_t scan, std::span<const int32_t> values) {
  const bool changed =
      !std::equal(values.begin(), values.end(), previous_.begin(), previous_.end());
  if (!everyScan_ && !first_ && !changed) return;
  first_ = false;
  previous_.assign(values.begin(), values.end());
  Cell(std::to_string(scan), scanWidth_);
  Cell(clock_.FormatShort(scan), timeWidth_);
  for (size_t i = 0; i < values.size(); ++i) Cell(std::to_string(values[i]), widths_[i]);
  out_.EndLine();
}
