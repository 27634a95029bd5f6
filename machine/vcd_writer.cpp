/*
 * Writes a run as a value change dump through a LineWriter. The constructor picks the timescale
 * from the cycle time and writes the header, giving each watched name a short identifier.
 * AfterScan writes every value at the first scan it sees and, at later scans, only the values that
 * differ from `previous_`, all under one timestamp per scan. Finish writes a closing timestamp at
 * the scan count.
 */
#include "machine/vcd_writer.h"

#include "io/line_writer.h"

namespace {

struct Timescale {
  uint64_t micros;
  std::string_view text;
};
constexpr Timescale kTimescales[] = {
    {100000000, "100 s"}, {10000000, "10 s"}, {1000000, "1 s"},  {100000, "100 ms"},
    {10000, "10 ms"},     {1000, "1 ms"},     {100, "100 us"},   {10, "10 us"},
    {1, "1 us"},
};

// Identifier codes: printable characters from '!' to '~', as many as needed.
std::string IdOf(size_t index) {
  // Counts in base 94, least significant character first: index 0 is "!", index 93 is "~", and
  // index 94 is "!" followed by a double quote.
  std::string id;
  do {
    id.push_back(static_cast<char>('!' + index % 94));
    index /= 94;
  } while (index > 0);
  return id;
}

// A reference name without blanks or control characters, which would end it.
std::string Reference(std::string_view name) {
  std::string reference(name.empty() ? "_" : name);
  for (char& c : reference) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 0x7F) c = '_';
  }
  return reference;
}

}  // namespace

VcdWriter::VcdWriter(LineWriter& out, const ScanClock& clock, std::span<const Watched> watches,
                     std::string_view scope)
    : out_(out) {
  const auto cycle = static_cast<uint64_t>(clock.CycleMicros());
  const Timescale* scale = &kTimescales[0];
  while (cycle % scale->micros != 0) ++scale;
  ticksPerScan_ = cycle / scale->micros;
  out_.Line("$version korvane-sim $end");
  out_.Put("$timescale ").Put(scale->text).Put(" $end").EndLine();
  out_.Put("$scope module ").Put(Reference(scope)).Put(" $end").EndLine();
  for (size_t i = 0; i < watches.size(); ++i) {
    const bool bit = watches[i].kind == Watched::Kind::kBit;
    ids_.push_back(IdOf(i));
    isBit_.push_back(bit);
    out_.Put(bit ? "$var wire 1 " : "$var reg 32 ").Put(ids_.back()).Put(' ');
    out_.Put(Reference(watches[i].name)).Put(" $end").EndLine();
  }
  out_.Line("$upscope $end");
  out_.Line("$enddefinitions $end");
}

void VcdWriter::Time(uint64_t scan) {
  out_.Put('#').Put(std::to_string(scan * ticksPerScan_)).EndLine();
}

void VcdWriter::Change(size_t index, int32_t value) {
  if (isBit_[index]) {
    out_.Put(value != 0 ? '1' : '0').Put(ids_[index]).EndLine();
    return;
  }
  // Binary, most significant bit first, without the leading zeros a reader fills in.
  const auto bits = static_cast<uint32_t>(value);
  out_.Put('b');
  int top = 31;
  while (top > 0 && ((bits >> top) & 1u) == 0) --top;
  for (int i = top; i >= 0; --i) out_.Put(((bits >> i) & 1u) != 0 ? '1' : '0');
  out_.Put(' ').Put(ids_[index]).EndLine();
}

void VcdWriter::AfterScan(uint64_t scan, std::span<const int32_t> values) {
  if (first_) {
    first_ = false;
    Time(scan);
    out_.Line("$dumpvars");
    for (size_t i = 0; i < values.size(); ++i) Change(i, values[i]);
    out_.Line("$end");
    previous_.assign(values.begin(), values.end());
    return;
  }
  bool timed = false;
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] == previous_[i]) continue;
    // The timestamp is written once, before the first change, and not at all for a scan with no
    // changes.
    if (!timed) Time(scan);
    timed = true;
    Change(i, values[i]);
    previous_[i] = values[i];
  }
}

void VcdWriter::Finish(uint64_t scans) {
  // A run of zero scans gets no closing timestamp.
  if (scans > 0) Time(scans);
}
