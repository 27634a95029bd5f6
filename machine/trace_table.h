// The simulator's table: one row per shown scan, its number, its time, then one column per
// watched name (bits 0/1, variables in decimal), each column as wide as its widest cell.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/simulation.h"

class LineWriter;

class TraceTable : public ScanObserver {
 public:
  // `everyScan`: a row for every scan; otherwise for the first scan and each scan where a
  // watched value changed. `lastScan`, the last scan the run may reach, sizes the scan and
  // time columns.
  TraceTable(LineWriter& out, const ScanClock& clock, std::span<const Watched> watches,
             bool everyScan, uint64_t lastScan);
  void AfterScan(uint64_t scan, std::span<const int32_t> values) override;

 private:
  void Cell(std::string_view text, size_t width);

  LineWriter& out_;
  const ScanClock& clock_;
  bool everyScan_;
  size_t scanWidth_;
  size_t timeWidth_;
  std::vector<size_t> widths_;
  std::vector<int32_t> previous_;
  bool first_ = true;
};
