/*
 * Add gives each distinct signal a dense number, through a table keyed by kind and index.
 * AfterScan runs after each scan: it compares every signal's machine value now with the value kept
 * from the last scan, and appends only the signals that changed to the comma-separated text.
 */
#include "machine/run_recording.h"

#include <charconv>

uint32_t RunRecording::Add(Signal signal) {
  // The kind goes in the high 32 bits and the index in the low 32 bits, so a probe and a bit with
  // the same index get different keys.
  const uint64_t key = (uint64_t{static_cast<uint8_t>(signal.kind)} << 32) | signal.index;
  if (const uint32_t* known = numberOf_.Find(key)) return *known;
  const auto number = static_cast<uint32_t>(signals_.size());
  numberOf_.Add(key, number);
  signals_.push_back(signal);
  values_.push_back(0);
  return number;
}

int32_t RunRecording::Value(const Signal& signal) const {
  switch (signal.kind) {
    case Signal::Kind::kProbe:
      return machine_.Probe(signal.index) == Machine::ProbeValue::kOn ? 1 : 0;
    case Signal::Kind::kBit:
      return machine_.Bit(signal.index) ? 1 : 0;
    case Signal::Kind::kVariable:
      return machine_.Variable(signal.index);
  }
  return 0;
}

void RunRecording::Put(int64_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  if (!changes_.empty()) changes_ += ',';
  changes_.append(digits, end);
}

void RunRecording::AfterScan(uint64_t scan, std::span<const int32_t>) {
  changed_.clear();
  for (size_t i = 0; i < signals_.size(); ++i) {
    const int32_t value = Value(signals_[i]);
    if (value == values_[i]) continue;
    values_[i] = value;
    changed_.push_back(static_cast<uint32_t>(i));
  }
  if (changed_.empty()) return;
  // The first change, at scan 0, gives 0 - (-1) = 1; a change at scan 5 after one at scan 2 gives
  // 3.
  Put(static_cast<int64_t>(scan) - lastChange_);
  lastChange_ = static_cast<int64_t>(scan);
  Put(static_cast<int64_t>(changed_.size()));
  for (const uint32_t i : changed_) {
    Put(i);
    if (signals_[i].kind == Signal::Kind::kVariable) Put(values_[i]);
  }
}
