/*
 * Turns a crystal frequency and a scan cycle into timer 1 settings. The cycle must be a whole
 * number of clocks, and the smallest prescaler that divides that number and leaves at most 65536
 * counts is chosen. When no prescaler fits, the error names the nearest cycle that works, found by
 * stepping through cycles of whole clocks on both sides. The watchdog gets the shortest timeout
 * longer than the cycle.
 */
#include "firmware/avr_timing.h"

#include <array>
#include <numeric>

namespace {

constexpr std::array<uint32_t, 5> kPrescalers = {1, 8, 64, 256, 1024};
constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int64_t kLongestCount = 65536;  // OCR1A + 1
// The watchdog's timeouts in ms (at 5 V), by WDTO_ value.
constexpr std::array<int64_t, 8> kWatchdogMillis = {16, 32, 65, 130, 260, 520, 1000, 2100};

// The prescaler's index for a cycle of `clocks`, or -1 when none counts it exactly.
int PrescalerFor(int64_t clocks) {
  // Tries prescalers from the smallest, so the finest count wins: 160000 clocks fail at 1 (over
  // 65536) and take 8, counting 20000.
  for (size_t i = 0; i < kPrescalers.size(); ++i) {
    if (clocks % kPrescalers[i] == 0 && clocks / kPrescalers[i] <= kLongestCount) return static_cast<int>(i);
  }
  return -1;
}

bool Feasible(int64_t crystal, int64_t cycle) {
  // crystal × cycle / 10^6 is the clock count and must come out exact, so 3686400 Hz with a 1 µs
  // cycle (3.6864 clocks) is refused.
  return cycle > 0 && (crystal * cycle) % kMicrosPerSecond == 0 &&
         PrescalerFor(crystal * cycle / kMicrosPerSecond) >= 0;
}

// The cycle nearest `cycle` that the timer makes exactly, or 0.
int64_t NearestFeasible(int64_t crystal, int64_t cycle) {
  // step is the shortest cycle that is a whole number of clocks: for 3686400 Hz the gcd with 10^6
  // is 1600, so step is 625 µs, which is 2304 clocks.
  const int64_t step = kMicrosPerSecond / std::gcd(crystal, kMicrosPerSecond);
  // The longest cycle the timer can make, at prescaler 1024: about 16.8 s at 4 MHz.
  const int64_t longest = kLongestCount * kPrescalers.back() * kMicrosPerSecond / crystal;
  int64_t below = std::min(cycle, longest) / step * step;
  // Each search stops after 100000 steps; a search that ends without a hit leaves a value that is
  // not feasible, hence the re-checks below.
  for (int tries = 0; tries < 100000 && below > 0; ++tries, below -= step) {
    if (Feasible(crystal, below)) break;
  }
  int64_t above = (cycle + step - 1) / step * step;
  for (int tries = 0; tries < 100000 && above <= longest; ++tries, above += step) {
    if (Feasible(crystal, above)) break;
  }
  const bool haveBelow = below > 0 && Feasible(crystal, below);
  const bool haveAbove = above <= longest && Feasible(crystal, above);
  // A tie goes to the shorter cycle; 0 tells the caller that neither side was found.
  if (haveBelow && (!haveAbove || cycle - below <= above - cycle)) return below;
  return haveAbove ? above : 0;
}

}  // namespace

AvrTiming TimingFor(int64_t crystalHz, int64_t cycleMicros) {
  if (crystalHz <= 0) {
    throw FirmwareError("the target gives no CRYSTAL=; write the chip's clock in Hz in the target "
                        "section, e.g. CRYSTAL=4000000");
  }
  if (cycleMicros <= 0) {
    throw FirmwareError("the target gives no CYCLE=; write the scan time in microseconds in the "
                        "target section, e.g. CYCLE=10000");
  }
  if (!Feasible(crystalHz, cycleMicros)) {
    std::string message = "timer 1 cannot make CYCLE=" + std::to_string(cycleMicros) +
                          " exactly from CRYSTAL=" + std::to_string(crystalHz) +
                          " (it counts a whole number of clocks, up to 65536 x 1024)";
    const int64_t nearest = NearestFeasible(crystalHz, cycleMicros);
    message += nearest > 0 ? "; write CYCLE=" + std::to_string(nearest)
                           : "; write a CRYSTAL= that divides into whole microseconds";
    throw FirmwareError(message);
  }
  // For example, 4 MHz with 10000 µs gives 40000 clocks, prescaler 1, clockSelect 1 and compare
  // 39999.
  const int64_t clocks = crystalHz * cycleMicros / kMicrosPerSecond;
  const int index = PrescalerFor(clocks);
  AvrTiming timing;
  timing.clockSelect = static_cast<uint8_t>(index + 1);
  timing.prescaler = kPrescalers[static_cast<size_t>(index)];
  timing.compare = static_cast<uint32_t>(clocks / timing.prescaler - 1);
  // The shortest timeout a scan of the whole cycle stays under; the longest for longer cycles.
  timing.watchdog = static_cast<uint8_t>(kWatchdogMillis.size() - 1);
  for (size_t i = 0; i < kWatchdogMillis.size(); ++i) {
    // Picks the first timeout above the cycle, whose index is the WDTO_ value: 10000 µs gets 16 ms
    // (index 0) and 100000 µs gets 130 ms (index 3); cycles of 2.1 s or more keep the last.
    if (kWatchdogMillis[i] * 1000 > cycleMicros) {
      timing.watchdog = static_cast<uint8_t>(i);
      break;
    }
  }
  return timing;
}
