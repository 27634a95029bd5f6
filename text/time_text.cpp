/*
 * Reads written times into whole microseconds using integer arithmetic only. ReadTime takes a run
 * of digits and dots, then a unit that must equal a kUnits name exactly. ReadIecTime walks the
 * parts after "T#", each a number followed by a run of letters. It matches those letters in any
 * case against kIecUnits, starting just past the previous part's unit, so units keep table order
 * and each appears at most once. Both pass every number to AddAmount, which adds it to a running
 * total, and both write `micros` only on success.
 */
#include "text/time_text.h"

#include <algorithm>
#include <cctype>

namespace {

struct Unit {
  std::string_view name;
  uint64_t micros;
};
constexpr Unit kUnits[] = {
    {"us", 1}, {"ms", 1000}, {"s", 1000000}, {"min", 60000000}, {"h", 3600000000}};
// In the order an IEC time must give them.
constexpr Unit kIecUnits[] = {{"d", 86400000000}, {"h", 3600000000}, {"m", 60000000},
                              {"s", 1000000},     {"ms", 1000},      {"us", 1}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class Digits { kRead, kNone, kTooMany };

// Digits into `value`; kTooMany once they pass kMaxTimeMicros, whatever they count.
Digits ReadDigits(std::string_view digits, uint64_t& value) {
  value = 0;
  if (digits.empty()) return Digits::kNone;
  for (char c : digits) {
    if (!IsDigit(c)) return Digits::kNone;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after each digit, so a non-digit that lies past the limit is never reached and the
    // result is then kTooMany.
    if (value > kMaxTimeMicros) return Digits::kTooMany;
  }
  return Digits::kRead;
}

// "DIGITS[.DIGITS]" times `unit` microseconds, added to `micros`.
TimeRead AddAmount(std::string_view number, uint64_t unit, uint64_t& micros) {
  // Split at the first dot: ".5" and "1." each leave one side empty and are kNotATime; a second
  // dot falls in the fraction and fails there.
  const size_t dot = number.find('.');
  const std::string_view whole = number.substr(0, dot);
  std::string_view fraction =
      dot == std::string_view::npos ? std::string_view() : number.substr(dot + 1);
  // Decimals past the ninth are a fraction of a microsecond in any unit: only zeros may follow.
  const std::string_view beyond = fraction.size() > 9 ? fraction.substr(9) : std::string_view();
  fraction = fraction.substr(0, 9);
  uint64_t wholeValue = 0;
  uint64_t fractionValue = 0;
  const Digits wholeRead = ReadDigits(whole, wholeValue);
  const Digits fractionRead =
      dot == std::string_view::npos ? Digits::kRead : ReadDigits(fraction, fractionValue);
  const bool beyondDigits = std::all_of(beyond.begin(), beyond.end(), IsDigit);
  if (wholeRead == Digits::kNone || fractionRead == Digits::kNone || !beyondDigits) {
    return TimeRead::kNotATime;
  }
  if (wholeRead == Digits::kTooMany) return TimeRead::kTooLong;
  uint64_t scale = 1;
  for (size_t i = 0; i < fraction.size(); ++i) scale *= 10;
  // In 128 bits nothing wraps: the whole part is at most 2^62 and the largest unit, a day, is
  // below 2^37.
  const unsigned __int128 fractionMicros = static_cast<unsigned __int128>(fractionValue) * unit;
  const unsigned __int128 total = static_cast<unsigned __int128>(wholeValue) * unit +
                                  fractionMicros / scale + micros;
  // Example in ms: "1.5" gives 5 * 1000 / 10 = 500, so 1500 in all; "1.0005" leaves 5000 % 10000,
  // so kNotWhole, which is reported ahead of kTooLong.
  if (fractionMicros % scale != 0 || beyond.find_first_not_of('0') != std::string_view::npos) {
    return TimeRead::kNotWhole;
  }
  if (total > kMaxTimeMicros) return TimeRead::kTooLong;
  micros = static_cast<uint64_t>(total);
  return TimeRead::kRead;
}

size_t NumberEnd(std::string_view text, size_t from) {
  while (from < text.size() && (IsDigit(text[from]) || text[from] == '.')) ++from;
  return from;
}

// Only `a` is lowercased, so `b` must already be lowercase, as every kIecUnits name is: "MS"
// matches "ms".
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == y;
         });
}

}  // namespace

TimeRead ReadTime(std::string_view text, uint64_t& micros) {
  // No spaces and no case changes are allowed: "250", "250 ms" and "250MS" are all kNotATime.
  const size_t numberEnd = NumberEnd(text, 0);
  const std::string_view unitName = text.substr(numberEnd);
  const auto unit = std::find_if(std::begin(kUnits), std::end(kUnits),
                                 [&](const Unit& candidate) { return candidate.name == unitName; });
  if (unit == std::end(kUnits)) return TimeRead::kNotATime;
  uint64_t total = 0;
  const TimeRead read = AddAmount(text.substr(0, numberEnd), unit->micros, total);
  if (read == TimeRead::kRead) micros = total;
  return read;
}

bool LooksLikeIecTime(std::string_view text) {
  return text.size() >= 2 && (text[0] == 'T' || text[0] == 't') && text[1] == '#';
}

TimeRead ReadIecTime(std::string_view text, uint64_t& micros) {
  if (!LooksLikeIecTime(text)) return TimeRead::kNotATime;
  std::string_view rest = text.substr(2);
  if (rest.empty()) return TimeRead::kNotATime;
  uint64_t total = 0;
  size_t nextUnit = 0;  // units before this one in kIecUnits are no longer allowed
  while (!rest.empty()) {
    const size_t numberEnd = NumberEnd(rest, 0);
    size_t unitEnd = numberEnd;
    // Letters are taken greedily: "30ms" is one part in ms, never 30 m followed by "s".
    while (unitEnd < rest.size() && std::isalpha(static_cast<unsigned char>(rest[unitEnd]))) {
      ++unitEnd;
    }
    const std::string_view number = rest.substr(0, numberEnd);
    const std::string_view unitName = rest.substr(numberEnd, unitEnd - numberEnd);
    // Example "T#1h30m": h is found at index 1, so the search for the next unit starts at m, and a
    // later h or d is not found.
    size_t unit = nextUnit;
    while (unit < std::size(kIecUnits) && !SameLetters(unitName, kIecUnits[unit].name)) ++unit;
    if (unit == std::size(kIecUnits)) return TimeRead::kNotATime;
    rest.remove_prefix(unitEnd);
    // A '_' at the very end, or two in a row (the second leaves an empty unit), is kNotATime.
    if (!rest.empty() && rest[0] == '_') {
      rest.remove_prefix(1);
      if (rest.empty()) return TimeRead::kNotATime;
    }
    // Only the last part may have a fraction.
    if (!rest.empty() && number.find('.') != std::string_view::npos) return TimeRead::kNotATime;
    const TimeRead read = AddAmount(number, kIecUnits[unit].micros, total);
    // Each part's limit test is made on the sum so far.
    if (read != TimeRead::kRead) return read;
    nextUnit = unit + 1;
  }
  micros = total;
  return TimeRead::kRead;
}
