// How the compares and the arithmetic name their operation, for the diagrams and comments.
#include "elements/arithmetic.h"
#include "elements/compare.h"

std::string_view RelationText(Condition condition) {
  switch (condition) {
    case Condition::kEqual: return "==";
    case Condition::kNotEqual: return "<>";
    case Condition::kGreater: return ">";
    case Condition::kGreaterOrEqual: return ">=";
    case Condition::kLess: return "<";
    case Condition::kLessOrEqual: return "<=";
  }
  return {};
}

std::string_view OperatorText(Arithmetic operation) {
  switch (operation) {
    case Arithmetic::kAdd: return "+";
    case Arithmetic::kSub: return "-";
    case Arithmetic::kMul: return "*";
    case Arithmetic::kDiv: return "/";
    case Arithmetic::kMod: return "MOD";
  }
  return {};
}

bool ELEM_MATH::Divides() const {
  return operation_ == Arithmetic::kDiv || operation_ == Arithmetic::kMod;
}
