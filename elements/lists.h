// The program, its rungs, the nested series and parallel sub-circuits, and the target list.
// A series or parallel block reads as a rung; it compiles as one unless the compiler ORs branches.
#pragma once
#include "elements/elem.h"

class ELEM_PROGRAM : public ELEM_LIST {
 public:
  explicit ELEM_PROGRAM(PLC* owner) : ELEM_LIST(owner) {}
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kProgram; }
  void LoadFromTextStream(LineReader& sr) override;
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
};

class ELEM_RUNG : public ELEM_LIST {
 public:
  ELEM_RUNG() = default;
  explicit ELEM_RUNG(PLC* owner) : ELEM_LIST(owner) {}
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kRung; }
  void LoadFromTextStream(LineReader& sr) override;
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
};

class ELEM_SERIES : public ELEM_RUNG {
 public:
  explicit ELEM_SERIES(PLC* owner) : ELEM_RUNG(owner) {}
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kSeries; }
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
};

class ELEM_PARALLEL : public ELEM_RUNG {
 public:
  // Counted by the owner while they exist, so the project knows it holds one without a walk.
  explicit ELEM_PARALLEL(PLC* owner);
  ~ELEM_PARALLEL() override;
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kParallel; }
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const override;
};

class ELEM_TARGET_LIST : public ELEM_LIST {
 public:
  explicit ELEM_TARGET_LIST(PLC* owner) : ELEM_LIST(owner) {}
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kTargetList; }
};

// `node` as a rung, when it is one or a block that stands for one; else null.
const ELEM_RUNG* AsRung(const ELEM* node);
