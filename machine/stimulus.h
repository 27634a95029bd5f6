// Stimulus files: what to set before a scan and what to expect after it, at scan numbers or
// times ("120", "250ms", "1.5s", "2min") turned into scans by the cycle time.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "io/diagnostic.h"
#include "machine/listing.h"

// The scan clock: scan n runs at n times the cycle time.
class ScanClock {
 public:
  explicit ScanClock(int64_t cycleMicros);
  int64_t CycleMicros() const { return cycle_; }
  // The time of scan `scan` in seconds, with as many decimals as the cycle time needs:
  // "1.20 s" at a 10 ms cycle.
  std::string Format(uint64_t scan) const;
  // The same without the blank: "1.20s".
  std::string FormatShort(uint64_t scan) const;
  // The scan of `text`: a scan number ("120") or a time with a unit (us, ms, s, min; "1.5s").
  // Without a value, `reason` says why: not a time, or a time between two scans (named).
  std::optional<uint64_t> ScanOf(std::string_view text, std::string& reason) const;
  // The microseconds of a time with a unit, or nothing (with the reason).
  static std::optional<uint64_t> Microseconds(std::string_view text, std::string& reason);

 private:
  int64_t cycle_;
  int decimals_;
};

// A bad line of a stimulus file, with its line and column.
class StimulusError : public std::runtime_error {
 public:
  explicit StimulusError(Diagnostic where)
      : std::runtime_error(where.reason), where(std::move(where)) {}
  Diagnostic where;
};

struct Assignment {
  Watched target;
  int32_t value = 0;
};

// One line of the file: values set before scan `scan`, or expected after it.
struct StimulusStep {
  uint64_t scan = 0;
  bool expect = false;
  int64_t line = 0;
  std::vector<Assignment> values;
};

struct Stimulus {
  // Reads `text`: lines "TIME NAME=VALUE ..." and "TIME expect NAME=VALUE ...", "#" starting a
  // comment; names as the listing has them, compared as bit names are. Throws StimulusError.
  static Stimulus Parse(std::string_view text, const Listing& listing, const ScanClock& clock);

  std::vector<StimulusStep> steps;  // in scan order; lines of one scan in file order
  // The scan of the last line, or nothing for a file without steps.
  std::optional<uint64_t> LastScan() const;
};
