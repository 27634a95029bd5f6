// Stimulus files: what to set or force before a scan and what to expect after it, at scan
// numbers or times ("120", "250ms", "1.5s", "2min") turned into scans by the cycle time.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "io/diagnostic.h"
#include "machine/listing.h"
#include "text/time_text.h"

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
  // The scan of `text`: a scan number ("120") or a time with a unit (us, ms, s, min, h; "1.5s").
  // Without a value, `reason` says why: not a time, or a time between two scans (named).
  std::optional<uint64_t> ScanOf(std::string_view text, std::string& reason) const;
  // The microseconds of a time with a unit, or nothing (with the reason).
  static std::optional<uint64_t> Microseconds(std::string_view text, std::string& reason);
  // The longest time a stimulus or a run may name: 2^62 microseconds (146,000 years).
  static constexpr uint64_t kMaxMicros = kMaxTimeMicros;

 private:
  int64_t cycle_;
  int decimals_;
};

// The bad lines of a stimulus file, each with its line and column, in file order.
class StimulusError : public std::runtime_error {
 public:
  explicit StimulusError(std::vector<Diagnostic> found)
      : std::runtime_error(found.front().reason), where(found.front()), all(std::move(found)) {}
  Diagnostic where;  // the first
  std::vector<Diagnostic> all;
};

struct Assignment {
  Watched target;
  int32_t value = 0;
};

// One line of the file: values set or forced before scan `scan`, forces released before it,
// or values expected after it.
struct StimulusStep {
  enum class Action : uint8_t { kSet, kExpect, kForce, kRelease };
  uint64_t scan = 0;
  Action action = Action::kSet;
  int64_t line = 0;
  std::vector<Assignment> values;  // a release's values are 0
  bool Expect() const { return action == Action::kExpect; }
};

struct Stimulus {
  // Reads `text`: lines "TIME NAME=VALUE ...", "TIME expect NAME=VALUE ...", "TIME force
  // NAME=VALUE ..." and "TIME release NAME ...", "#" starting a comment; names as the listing
  // has them, compared as bit names are. Throws StimulusError with every bad line.
  static Stimulus Parse(std::string_view text, const Listing& listing, const ScanClock& clock);

  std::vector<StimulusStep> steps;  // in scan order; lines of one scan in file order
  // The scan of the last line, or nothing for a file without steps.
  std::optional<uint64_t> LastScan() const;
};
