// The waveform of a run as an IEEE 1364 value change dump: one wire per watched bit, one
// 32-bit reg per watched variable, the timescale taken from the cycle time.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/simulation.h"

class LineWriter;

class VcdWriter : public ScanObserver {
 public:
  // `scope` names the module the signals sit in (the program's name).
  VcdWriter(LineWriter& out, const ScanClock& clock, std::span<const Watched> watches,
            std::string_view scope);
  void AfterScan(uint64_t scan, std::span<const int32_t> values) override;
  void Finish(uint64_t scans) override;

 private:
  void Change(size_t index, int32_t value);
  void Time(uint64_t scan);

  LineWriter& out_;
  std::vector<std::string> ids_;
  std::vector<bool> isBit_;
  std::vector<int32_t> previous_;
  uint64_t ticksPerScan_ = 1;  // in units of the timescale
  bool first_ = true;
};
