// The timers: a named count variable and a delay, whose period in cycles is the delay
// divided by the project's cycle time.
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
  int32_t Period() const;
  // The comment line every timer opens with: marker, name, delay and period.
  void CommentLine(VM_COMPILER& vmc) const;

  std::string_view name;
  int32_t delay = 0;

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
