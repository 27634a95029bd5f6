// The arithmetic elements of 2.0 files: ADD, SUB, MUL, DIV and MOD store `a op b` into a
// variable while powered, in 32-bit two's complement, and pass the power on unchanged.
#pragma once
#include <cstdint>

#include "elements/elem.h"

enum class Arithmetic : uint8_t { kAdd, kSub, kMul, kDiv, kMod };

class ELEM_MATH : public ELEM_LEAF {
 public:
  // The line is "KEYWORD dest op1 op2".
  ELEM_MATH(PLC* owner, std::string_view line);
  std::string_view Marker() const override;
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  Arithmetic Operation() const;
  std::string_view Dest() const { return dest; }
  std::string_view Op1() const { return op1; }
  std::string_view Op2() const { return op2; }
  // True for DIV and MOD, whose result is undefined for a divisor of 0 (dest is kept).
  bool Divides() const;

 private:
  std::string_view dest;
  std::string_view op1;
  std::string_view op2;
};

// Each arithmetic element is this class with its kind, as the compares are.
template <Kind K>
class ELEM_MATH_OF final : public ELEM_MATH {
 public:
  using ELEM_MATH::ELEM_MATH;
  Kind kind() const override { return K; }
};

// The operator as the diagram writes it: "+", "-", "*", "/", "MOD".
std::string_view OperatorText(Arithmetic operation);
