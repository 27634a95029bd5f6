// Reading stimulus files and turning times into scans with exact integer arithmetic.
#include "machine/stimulus.h"

#include <algorithm>

#include "machine/text_lines.h"
#include "text/number.h"
#include "text/quoted.h"
#include "text/spelling.h"
#include "text/time_text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits into `scan`; false once they pass ScanClock::kMaxMicros, whatever they count.
bool ReadScanNumber(std::string_view digits, uint64_t& scan) {
  scan = 0;
  for (char c : digits) {
    scan = scan * 10 + static_cast<uint64_t>(c - '0');
    if (scan > ScanClock::kMaxMicros) return false;
  }
  return true;
}

// Plural(1, "microsecond") gives "1 microsecond"; Plural(250, "microsecond") gives "250
// microseconds".
std::string Plural(uint64_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Gives the 1-based column of `at`, which must point into `line`, counted in UTF-8 characters:
// each byte that is not a continuation byte (10xxxxxx) starts one. For "é x" with `at` on the x,
// é's two bytes count once, so the x is at column 3.
int64_t ColumnOf(std::string_view line, std::string_view at) {
  int64_t column = 1;
  for (const char* p = line.data(); p < at.data(); ++p) {
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++column;
  }
  return column;
}

}  // namespace

// Each pass drops one power of ten from the unit until the unit divides the cycle. At a 10000
// microsecond cycle, 1000000 and 100000 do not divide it but 10000 does, so the clock keeps two
// decimals; a whole-second cycle keeps none.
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
  // Scan times cycle can pass 64 bits, so the product is taken in 128 bits before it is split into
  // seconds and microseconds.
  const unsigned __int128 micros =
      static_cast<unsigned __int128>(scan) * static_cast<uint64_t>(cycle_);
  const auto seconds = static_cast<uint64_t>(micros / 1000000);
  auto fraction = static_cast<uint64_t>(micros % 1000000);
  std::string text = std::to_string(seconds);
  if (decimals_ > 0) {
    for (int i = decimals_; i < 6; ++i) fraction /= 10;
    std::string digits = std::to_string(fraction);
    // Pads the fraction with leading zeros to `decimals_` digits. At a 10000 microsecond cycle,
    // scan 101 is 1010000 microseconds; the fraction 10000 becomes 1 and is written "1.01s".
    text.append(".").append(static_cast<size_t>(decimals_) - digits.size(), '0').append(digits);
  }
  return text + "s";
}

std::string ScanClock::Format(uint64_t scan) const {
  std::string text = FormatShort(scan);
  // Turns the trailing "s" of "1.20s" into a blank and appends a new one, giving "1.20 s".
  text.back() = ' ';
  return text.append(1, 's');
}

namespace {

// The reason a time was not read; `what` names what was expected when it is no time at all.
std::string TimeFault(TimeRead read, std::string_view text, std::string_view what) {
  switch (read) {
    case TimeRead::kNotATime:
      return Quoted(text) + " is not " + std::string(what) + " (such as 250ms, 1.5s, 2min, 2h)";
    case TimeRead::kNotWhole:
      return Quoted(text) + " is not a whole number of microseconds";
    case TimeRead::kTooLong:
    case TimeRead::kRead:
      break;
  }
  // Both callers return before calling this on kRead, so only kTooLong is expected to get here.
  return Quoted(text) + " is too long a time: at most 2^62 microseconds (about 146,000 years)";
}

}  // namespace

std::optional<uint64_t> ScanClock::Microseconds(std::string_view text, std::string& reason) {
  uint64_t micros = 0;
  const TimeRead read = ReadTime(text, micros);
  if (read == TimeRead::kRead) return micros;
  reason = TimeFault(read, text, "a time");
  return std::nullopt;
}

std::optional<uint64_t> ScanClock::ScanOf(std::string_view text, std::string& reason) const {
  // Bare digits are a scan number and are taken as they are, whatever the cycle. Anything else,
  // the empty text included, must read as a time.
  if (!text.empty() && std::all_of(text.begin(), text.end(), IsDigit)) {
    uint64_t scan = 0;
    if (ReadScanNumber(text, scan)) return scan;
    reason = "scan number " + std::string(text) + " is too large: at most 2^62";
    return std::nullopt;
  }
  uint64_t micros = 0;
  const TimeRead read = ReadTime(text, micros);
  if (read != TimeRead::kRead) {
    reason = TimeFault(read, text, "a scan number or a time");
    return std::nullopt;
  }
  const uint64_t cycle = static_cast<uint64_t>(cycle_);
  // A time must fall exactly on a scan. At a 10000 microsecond cycle, "25ms" is 25000
  // microseconds: 2 scans with 5000 left over, so it is refused as lying between scan 2 (0.02 s)
  // and scan 3 (0.03 s).
  const uint64_t before = micros / cycle;
  if (micros % cycle == 0) return before;
  reason = std::string(text) + " falls between scan " + std::to_string(before) + " (" +
           Format(before) + ") and scan " + std::to_string(before + 1) + " (" +
           Format(before + 1) + "); the cycle time is " + Plural(cycle, "microsecond");
  return std::nullopt;
}

namespace {

constexpr std::string_view kKeywords[] = {"expect", "force", "release"};
// Lines whose unknown names get a "did you mean" hint; each hint is a pass over every name.
constexpr int kHintedLines = 100;

// A bad line, reported and skipped.
struct LineFault {
  Diagnostic where;
};

// Reads one file's lines in turn. The hint state in `names_` and `hinted_` lasts across the whole
// file, while `line_` and `number_` describe the current line for Fail.
class StimulusReader {
 public:
  StimulusReader(const Listing& listing, const ScanClock& clock)
      : listing_(listing), clock_(clock) {}

  // Reads one line into `out`; a bad line adds its diagnostic to `faults` instead.
  void Line(std::string_view text, int64_t number, Stimulus& out, std::vector<Diagnostic>& faults) {
    // These are set before Read so that Fail, called from anywhere below, can give the line's
    // number, column and text.
    line_ = text;
    number_ = number;
    try {
      Read(out);
    } catch (LineFault& fault) {
      faults.push_back(std::move(fault.where));
    }
  }

 private:
  void Read(Stimulus& out) {
    if (const size_t nul = line_.find('\0'); nul != std::string_view::npos) {
      Fail(line_.substr(nul), "the line holds a NUL character (\\0); a stimulus file is text");
    }
    // A "#" anywhere starts the comment, even inside a word: "120 a=1#x" keeps only "120 a=1".
    const std::string_view content = line_.substr(0, line_.find('#'));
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
    step.line = number_;
    std::string reason;
    const std::optional<uint64_t> scan = clock_.ScanOf(tokens[0], reason);
    if (!scan) Fail(tokens[0], reason);
    step.scan = *scan;
    size_t next = 1;
    // ActionOf moves `next` past a keyword. For a set, `next` stays at 1, so the second word is
    // read as the first NAME=VALUE.
    if (next < tokens.size()) step.action = ActionOf(tokens[next], next);
    if (next == tokens.size()) {
      // With nothing left to assign, the column points just after the last non-blank character, so
      // "120 force" is reported at column 10.
      Fail(content.substr(content.find_last_not_of(" \t\r") + 1),
           step.action == StimulusStep::Action::kRelease ? "a NAME expected after \"release\""
           : step.action == StimulusStep::Action::kSet
               ? "NAME=VALUE expected after the time"
               : "NAME=VALUE expected after " + Quoted(tokens[1]));
    }
    for (; next < tokens.size(); ++next) {
      step.values.push_back(step.action == StimulusStep::Action::kRelease ? Released(tokens[next])
                                                                         : Value(tokens[next], step.action));
    }
    out.steps.push_back(std::move(step));
  }

  // The action a line's second word names, stepping past it; a set when it names none.
  StimulusStep::Action ActionOf(std::string_view word, size_t& next) {
    using Action = StimulusStep::Action;
    if (word == "expect" || word == "force" || word == "release") {
      ++next;
      return word == "expect" ? Action::kExpect : word == "force" ? Action::kForce : Action::kRelease;
    }
    // A word without "=" is refused here only when it is close to a keyword. Otherwise it falls
    // through as a set, and Value refuses it as a missing NAME=VALUE.
    if (word.find('=') == std::string_view::npos) {
      const std::string hint = DidYouMean(word, kKeywords);
      if (!hint.empty()) Fail(word, "unknown word " + Quoted(word) + hint);
    }
    return Action::kSet;
  }

  Watched Target(std::string_view name) {
    std::optional<Watched> target = listing_.Find(name);
    if (target) return std::move(*target);
    std::string hint;
    // Each unknown name ends its line, so this counts lines. The listing's names are fetched once,
    // at the first hint, and then kept.
    if (hinted_++ < kHintedLines) {
      if (names_.empty()) names_ = listing_.UserNames();
      hint = DidYouMean(name, names_);
    }
    Fail(name, "unknown name " + Quoted(name) +
                   ": neither a bit of the bits table nor a variable of the listing" + hint);
  }

  Assignment Released(std::string_view name) {
    if (name.find('=') != std::string_view::npos) {
      Fail(name, "release takes names without a value, found " + Quoted(name));
    }
    return {Target(name), 0};
  }

  Assignment Value(std::string_view token, StimulusStep::Action action) {
    const size_t equals = token.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      Fail(token, "NAME=VALUE expected, found " + Quoted(token));
    }
    const std::string_view name = token.substr(0, equals);
    const std::string_view valueText = token.substr(equals + 1);
    // The name is looked up before the value is parsed, so a line with both wrong reports the
    // unknown name.
    Watched target = Target(name);
    const std::optional<int32_t> value = ParseNumber(valueText);
    if (!value) Fail(valueText, "a number expected, found " + Quoted(valueText));
    if (target.kind == Watched::Kind::kBit && *value != 0 && *value != 1) {
      Fail(valueText, "bit " + target.name + " takes 0 or 1, found " + std::string(valueText));
    }
    // The program would overwrite a set bit in the very scan it is set for.
    if (action == StimulusStep::Action::kSet && target.kind == Watched::Kind::kBit &&
        listing_.Writes(target.slot)) {
      Fail(name, "the program writes bit " + target.name +
                     ", which would overwrite the value set here; force it instead (\"force " +
                     std::string(token) + "\")");
    }
    return {std::move(target), *value};
  }

  // Never returns: it throws the line's diagnostic to Line. `at` must view into `line_`, as every
  // caller's tokens do, so that ColumnOf can count up to it.
  [[noreturn]] void Fail(std::string_view at, std::string reason) {
    Diagnostic found;
    found.line = number_;
    found.column = ColumnOf(line_, at);
    found.sourceLine = ShownLine();
    found.reason = std::move(reason);
    throw LineFault{std::move(found)};
  }

  // The line as shown under a message: a NUL is written \0, as the message names it.
  std::string ShownLine() const {
    std::string shown;
    shown.reserve(line_.size());
    for (char c : line_) {
      if (c == '\0') {
        shown.append("\\0");
      } else {
        shown.push_back(c);
      }
    }
    return shown;
  }

  const Listing& listing_;
  const ScanClock& clock_;
  std::vector<std::string_view> names_;  // for hints, once one is needed
  int hinted_ = 0;
  std::string_view line_;
  int64_t number_ = 0;
};

}  // namespace

Stimulus Stimulus::Parse(std::string_view text, const Listing& listing, const ScanClock& clock) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Without this, a UTF-8 byte order mark would stick to the first line's time and make that line
  // fail.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  Stimulus stimulus;
  std::vector<Diagnostic> faults;
  StimulusReader reader(listing, clock);
  ForEachLine(text, [&](std::string_view line, int64_t number) {
    reader.Line(line, number, stimulus, faults);
  });
  // Every line is read before anything is thrown, so the error lists all bad lines in file order.
  if (!faults.empty()) throw StimulusError(std::move(faults));
  // The stable sort keeps lines of the same scan in file order.
  std::stable_sort(stimulus.steps.begin(), stimulus.steps.end(),
                   [](const StimulusStep& a, const StimulusStep& b) { return a.scan < b.scan; });
  return stimulus;
}

std::optional<uint64_t> Stimulus::LastScan() const {
  // Parse leaves the steps sorted by scan, so the last step holds the largest scan.
  if (steps.empty()) return std::nullopt;
  return steps.back().scan;
}
