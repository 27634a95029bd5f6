// The circular counter and the rising and falling one-shots: elements that remember the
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
