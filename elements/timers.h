// The timers: a named count variable and a delay, whose period in cycles is the delay
// divided by the project's cycle time. A delay is microseconds, or a time with a unit.
#pragma once
#include "elements/elem.h"

class ELEM_TIMER : public ELEM_LEAF {
 public:
  ELEM_TIMER() = default;
  // Counted by the owner while it exists, so the project knows it holds one without a walk.
  ELEM_TIMER(PLC* owner, std::string_view line);
  ~ELEM_TIMER() override;
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kTimer; }
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  // The delay in whole cycles, truncated; Period() is the same held to the 32-bit range,
  // which the static checks require of a timer before it is compiled.
  int64_t ExactPeriod() const;
  int32_t Period() const;
  // The comment line every timer opens with: marker, name, delay and period.
  void CommentLine(VM_COMPILER& vmc) const;

  std::string_view name;
  int64_t delay = 0;  // microseconds
  // The delay as written when it was a time with a unit ("2h", "T#1m30s"), written back as
  // such; empty for a plain number of microseconds.
  std::string_view delayText;

 private:
  void Count();
};

class ELEM_RTO : public ELEM_TIMER {
 public:
  ELEM_RTO(PLC* owner, std::string_view line) : ELEM_TIMER(owner, line) {}
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kRto; }
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
};

class ELEM_TON : public ELEM_TIMER {
 public:
  ELEM_TON(PLC* owner, std::string_view line) : ELEM_TIMER(owner, line) {}
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kTon; }
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
};

class ELEM_TOF : public ELEM_TIMER {
 public:
  ELEM_TOF(PLC* owner, std::string_view line);
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kTof; }
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
  // The bit that tells the count has had its first value.
  Symbol& Antiglitch() const { return *antiglitch; }

 private:
  Symbol* antiglitch = nullptr;  // "$<name>_antiglitch", interned when read
};

// The pulse timer: a rising edge while idle starts a pulse of the period's length (at least
// one scan), which a new edge does not restart. Its count is the scans the pulse has lasted.
class ELEM_TP : public ELEM_TIMER {
 public:
  ELEM_TP(PLC* owner, std::string_view line);
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kTp; }
  // The interned name: the prefix of the timer's edge bit.
  Symbol& NameSymbol() const { return *symbol; }
  // The pulse's length in scans: the period, and 1 when that is shorter.
  int32_t PulseScans() const { return Period() < 1 ? 1 : Period(); }

 private:
  Symbol* symbol = nullptr;
};
