// Times as people write them: "250ms", "1.5s", "2min", "2h", "40us", and the IEC form
// "T#1h30m15s250ms"; read exactly into whole microseconds, with no floating point.
#pragma once
#include <cstdint>
#include <string_view>

// The longest time read: 2^62 microseconds (about 146,000 years).
inline constexpr uint64_t kMaxTimeMicros = uint64_t{1} << 62;

enum class TimeRead { kRead, kNotATime, kNotWhole, kTooLong };

// "DIGITS[.DIGITS]UNIT", the unit one of us, ms, s, min, h.
TimeRead ReadTime(std::string_view text, uint64_t& micros);

// "T#" (or "t#") and one or more DIGITS UNIT parts, the units d, h, m, s, ms, us in this order,
// each at most once and in any letter case, an '_' allowed between parts; the last part may
// have a fraction ("T#1.5s").
TimeRead ReadIecTime(std::string_view text, uint64_t& micros);

// True when `text` begins as an IEC time does.
bool LooksLikeIecTime(std::string_view text);
