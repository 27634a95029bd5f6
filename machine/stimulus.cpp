// Reading stimulus files and turning times into scans with exact integer arithmetic.
#include "machine/stimulus.h"

#include <algorithm>

#include "machine/text_lines.h"
#include "text/number.h"
#include "text/quoted.h"

namespace {

constexpr uint64_t kMaxMicros = uint64_t{1} << 62;

struct Unit {
  std::string_view name;
  uint64_t micros;
};
constexpr Unit kUnits[] = {{"us", 1}, {"ms", 1000}, {"s", 1000000}, {"min", 60000000}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits into `value`; false when there are none or they pass kMaxMicros.
bool ReadDigits(std::string_view digits, uint64_t& value) {
  value = 0;
  if (digits.empty()) return false;
  for (char c : digits) {
    if (!IsDigit(c)) return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > kMaxMicros) return false;
  }
  return true;
}

std::string Plural(uint64_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

int64_t ColumnOf(std::string_view line, std::string_view at) {
  int64_t column = 1;
  for (const char* p = line.data(); p < at.data(); ++p) {
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++column;
  }
  return column;
}

}  // namespace

ScanClock::ScanClock(int64_t cycleMicros) : cycle_(cycleMicros), decimals_(0) {
  // The fewest decimals of a second that show every multiple of the cycle exactly.
  int64_t scaled = cycle_;
  int64_t unit = 1000000;
  while (scaled % unit != 0 && decimals_ < 6) {
    ++decimals_;
    unit /= 10;
  }
}

std::string ScanClock::FormatShort(uint64_t scan) const {
  const unsigned __int128 micros =
      static_cast<unsigned __int128>(scan) * static_cast<uint64_t>(cycle_);
  const auto seconds = static_cast<uint64_t>(micros / 1000000);
  auto fraction = static_cast<uint64_t>(micros % 1000000);
  std::string text = std::to_string(seconds);
  if (decimals_ > 0) {
    for (int i = decimals_; i < 6; ++i) fraction /= 10;
    std::string digits = std::to_string(fraction);
    text.append(".").append(static_cast<size_t>(decimals_) - digits.size(), '0').append(digits);
  }
  return text + "s";
}

std::string ScanClock::Format(uint64_t scan) const {
  std::string text = FormatShort(scan);
  text.back() = ' ';
  return text.append(1, 's');
}

std::optional<uint64_t> ScanClock::Microseconds(std::string_view text, std::string& reason) {
  size_t numberEnd = 0;
  while (numberEnd < text.size() && (IsDigit(text[numberEnd]) || text[numberEnd] == '.')) {
    ++numberEnd;
  }
  const std::string_view number = text.substr(0, numberEnd);
  const std::string_view unitName = text.substr(numberEnd);
  const Unit* unit = nullptr;
  for (const Unit& candidate : kUnits) {
    if (candidate.name == unitName) unit = &candidate;
  }
  const size_t dot = number.find('.');
  const std::string_view whole = number.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view() : number.substr(dot + 1);
  uint64_t wholeValue = 0;
  uint64_t fractionValue = 0;
  if (unit == nullptr || !ReadDigits(whole, wholeValue) ||
      (dot != std::string_view::npos && !ReadDigits(fraction, fractionValue)) ||
      fraction.size() > 9) {
    reason = Quoted(text) + " is not a scan number or a time (such as 250ms, 1.5s, 2min)";
    return std::nullopt;
  }
  uint64_t scale = 1;
  for (size_t i = 0; i < fraction.size(); ++i) scale *= 10;
  const unsigned __int128 fractionMicros =
      static_cast<unsigned __int128>(fractionValue) * unit->micros;
  const unsigned __int128 micros =
      static_cast<unsigned __int128>(wholeValue) * unit->micros + fractionMicros / scale;
  if (fractionMicros % scale != 0) {
    reason = Quoted(text) + " is not a whole number of microseconds";
    return std::nullopt;
  }
  if (micros > kMaxMicros) {
    reason = Quoted(text) + " is too long a time";
    return std::nullopt;
  }
  return static_cast<uint64_t>(micros);
}

std::optional<uint64_t> ScanClock::ScanOf(std::string_view text, std::string& reason) const {
  if (!text.empty() && std::all_of(text.begin(), text.end(), IsDigit)) {
    uint64_t scan = 0;
    if (ReadDigits(text, scan)) return scan;
    reason = "scan number " + std::string(text) + " is too large";
    return std::nullopt;
  }
  const std::optional<uint64_t> micros = Microseconds(text, reason);
  if (!micros) return std::nullopt;
  const uint64_t cycle = static_cast<uint64_t>(cycle_);
  const uint64_t before = *micros / cycle;
  if (*micros % cycle == 0) return before;
  reason = std::string(text) + " falls between scan " + std::to_string(before) + " (" +
           Format(before) + ") and scan " + std::to_string(before + 1) + " (" +
           Format(before + 1) + "); the cycle time is " + Plural(cycle, "microsecond");
  return std::nullopt;
}

namespace {

class StimulusReader {
 public:
  StimulusReader(const Listing& listing, const ScanClock& clock)
      : listing_(listing), clock_(clock) {}

  void Line(std::string_view text, int64_t number, Stimulus& out) {
    line_ = text;
    number_ = number;
    const std::string_view content = text.substr(0, text.find('#'));
    std::vector<std::string_view> tokens;
    for (size_t at = 0; at < content.size();) {
      if (IsSpace(content[at])) {
        ++at;
        continue;
      }
      size_t end = at;
      while (end < content.size() && !IsSpace(content[end])) ++end;
      tokens.push_back(content.substr(at, end - at));
      at = end;
    }
    if (tokens.empty()) return;
    StimulusStep step;
    step.line = number;
    std::string reason;
    const std::optional<uint64_t> scan = clock_.ScanOf(tokens[0], reason);
    if (!scan) Fail(tokens[0], reason);
    step.scan = *scan;
    size_t next = 1;
    if (next < tokens.size() && tokens[next] == "expect") {
      step.expect = true;
      ++next;
    }
    if (next == tokens.size()) {
      Fail(content.substr(content.find_last_not_of(" \t\r") + 1),
           std::string("NAME=VALUE expected after ") + (step.expect ? "\"expect\"" : "the time"));
    }
    for (; next < tokens.size(); ++next) step.values.push_back(Value(tokens[next]));
    out.steps.push_back(std::move(step));
  }

 private:
  Assignment Value(std::string_view token) {
    const size_t equals = token.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      Fail(token, "NAME=VALUE expected, found " + Quoted(token));
    }
    const std::string_view name = token.substr(0, equals);
    const std::string_view valueText = token.substr(equals + 1);
    const std::optional<Watched> target = listing_.Find(name);
    if (!target) {
      Fail(name, "unknown name " + Quoted(name) +
                     ": neither a bit of the bits table nor a variable of the listing");
    }
    const std::optional<int32_t> value = ParseNumber(valueText);
    if (!value) Fail(valueText, "a number expected, found " + Quoted(valueText));
    if (target->kind == Watched::Kind::kBit && *value != 0 && *value != 1) {
      Fail(valueText, "bit " + target->name + " takes 0 or 1, found " + std::string(valueText));
    }
    return {*target, *value};
  }

  [[noreturn]] void Fail(std::string_view at, std::string reason) {
    Diagnostic found;
    found.line = number_;
    found.column = ColumnOf(line_, at);
    found.sourceLine = std::string(line_);
    found.reason = std::move(reason);
    throw StimulusError(std::move(found));
  }

  const Listing& listing_;
  const ScanClock& clock_;
  std::string_view line_;
  int64_t number_ = 0;
};

}  // namespace

Stimulus Stimulus::Parse(std::string_view text, const Listing& listing, const ScanClock& clock) {
  Stimulus stimulus;
  StimulusReader reader(listing, clock);
  ForEachLine(text, [&](std::string_view line, int64_t number) {
    reader.Line(line, number, stimulus);
  });
  std::stable_sort(stimulus.steps.begin(), stimulus.steps.end(),
                   [](const StimulusStep& a, const StimulusStep& b) { return a.scan < b.scan; });
  return stimulus;
}

std::optional<uint64_t> Stimulus::LastScan() const {
  if (steps.empty()) return std::nullopt;
  return steps.back().scan;
}
