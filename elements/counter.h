// The counters, their reset and the rising and falling one-shots: elements that remember the
// rung's power of the previous pass in a one-shot bit.
#pragma once
#include "elements/elem.h"

class ELEM_CTC : public ELEM_LEAF {
 public:
  // Counted by the owner while it exists, like a timer.
  ELEM_CTC(PLC* owner, std::string_view line);
  ~ELEM_CTC() override;
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kCtc; }
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
  std::string_view Name() const { return name; }
  int32_t Max() const { return max; }
  // The interned name: the prefix of the counter's one-shot bits.
  Symbol& NameSymbol() const { return *symbol; }

 private:
  void Count();

  std::string_view name;
  Symbol* symbol = nullptr;  // the name, interned when read: the prefix of its one-shot bits
  int32_t max = 0;
};

// The up and down counters: a named count that each rising edge of the power moves by one,
// stopping at the 32-bit ends, and a preset they compare it with.
class ELEM_PRESET_COUNTER : public ELEM_LEAF {
 public:
  ELEM_PRESET_COUNTER(PLC* owner, std::string_view line);
  ~ELEM_PRESET_COUNTER() override;
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  std::string_view Name() const { return name; }
  int32_t Preset() const { return preset; }
  // The interned name: the prefix of the counter's edge bit.
  Symbol& NameSymbol() const { return *symbol; }

 private:
  void Count();

  std::string_view name;
  Symbol* symbol = nullptr;
  int32_t preset = 0;
};

// Counts up from 0; passes power on while the count is at least the preset.
class ELEM_CTU : public ELEM_PRESET_COUNTER {
 public:
  using ELEM_PRESET_COUNTER::ELEM_PRESET_COUNTER;
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kCtu; }
};

// Counts down from its preset; passes power on while the count is 0 or less.
class ELEM_CTD : public ELEM_PRESET_COUNTER {
 public:
  // Counted by the owner while it exists, as a reset is.
  ELEM_CTD(PLC* owner, std::string_view line);
  ~ELEM_CTD() override;
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kCtd; }
};

// While powered, puts the timers and counters of its name back to their power-up counts.
class ELEM_RES : public ELEM_LEAF {
 public:
  ELEM_RES(PLC* owner, std::string_view line);
  ~ELEM_RES() override;
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kRes; }
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  std::string_view Name() const { return name; }

 private:
  std::string_view name;
};

class ELEM_ONE_SHOT_RISING : public ELEM_LEAF {
 public:
  ELEM_ONE_SHOT_RISING(PLC* owner, std::string_view line);
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kOneShotRising; }
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
};

class ELEM_ONE_SHOT_FALLING : public ELEM_LEAF {
 public:
  ELEM_ONE_SHOT_FALLING(PLC* owner, std::string_view line);
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kOneShotFalling; }
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
};
