// What each compare and arithmetic kind computes, and how the diagrams and comments name it.
#include <span>
#include <stdexcept>
#include <string>

#include "elements/arithmetic.h"
#include "elements/compare.h"

namespace {

struct CompareKind {
  Kind kind;
  Condition passes;
};
// This table ties each compare kind to the condition under which its rung passes. RowFor searches
// it, so a compare kind missing from it throws when its condition is asked for.
constexpr CompareKind kCompareKinds[] = {
    {Kind::kEqu, Condition::kEqual},   {Kind::kNeq, Condition::kNotEqual},
    {Kind::kGrt, Condition::kGreater}, {Kind::kGeq, Condition::kGreaterOrEqual},
    {Kind::kLes, Condition::kLess},    {Kind::kLeq, Condition::kLessOrEqual},
};

struct MathKind {
  Kind kind;
  Arithmetic operation;
};
constexpr MathKind kMathKinds[] = {
    {Kind::kAdd, Arithmetic::kAdd}, {Kind::kSub, Arithmetic::kSub}, {Kind::kMul, Arithmetic::kMul},
    {Kind::kDiv, Arithmetic::kDiv}, {Kind::kMod, Arithmetic::kMod},
};

// RowFor is a linear search over a handful of rows. It returns the first row whose kind matches,
// and throws logic_error when none does.
template <typename Row>
const Row& RowFor(std::span<const Row> rows, Kind kind) {
  for (const Row& row : rows) {
    if (row.kind == kind) return row;
  }
  throw std::logic_error("no operation for the kind " + std::string(RowOf(kind).keyword));
}

}  // namespace

// For example, an element of kind kGeq gets Condition::kGreaterOrEqual. A kind that is not in
// kCompareKinds throws.
Condition ELEM_COMPARE::Passes() const { return RowFor<CompareKind>(kCompareKinds, kind()).passes; }

Arithmetic ELEM_MATH::Operation() const { return RowFor<MathKind>(kMathKinds, kind()).operation; }

std::string_view RelationText(Condition condition) {
  switch (condition) {
    case Condition::kEqual: return "==";
    // Not-equal is written "<>", not "!=".
    case Condition::kNotEqual: return "<>";
    case Condition::kGreater: return ">";
    case Condition::kGreaterOrEqual: return ">=";
    case Condition::kLess: return "<";
    case Condition::kLessOrEqual: return "<=";
  }
  // Only a value outside the listed enumerators reaches this line, and it gets an empty view.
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
  const Arithmetic operation = Operation();
  return operation == Arithmetic::kDiv || operation == Arithmetic::kMod;
}
