/*
 * Keeps the single table of node kinds, one row for each Kind at the index of its enum value, and
 * derives from it the lookups by kind, every node class's marker text, and downcasts from a base
 * node. Each row joins a keyword, how a 0.1 rung line shows the kind, a builder that makes the
 * node through its owning project, and the fields of its 2.0 line. Markers read the keyword from
 * the row, so each keyword is spelled once. A compile-time check keeps the rows in enum order,
 * which plain indexing depends on.
 */
#include "elements/kinds.h"

#include "elements/arithmetic.h"
#include "elements/compare.h"
#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/lists.h"
#include "elements/move.h"
#include "elements/plc.h"
#include "elements/target.h"
#include "elements/timers.h"

namespace {

// This is the builder stored in a row's make pointer. There is one instantiation for each element
// class, all with the same signature, and the owner must not be null because it allocates the
// node.
template <typename T>
std::unique_ptr<ELEM> Make(PLC* owner, std::string_view line) {
  // The branch is chosen at compile time. Classes with an (owner, line) constructor, such as
  // ELEM_CONTACTS, parse the line. The rest, such as ELEM_SERIES and ELEM_PARALLEL, take only the
  // owner, and the line is ignored.
  if constexpr (std::is_constructible_v<T, PLC*, std::string_view>) {
    return owner->template Make<T>(owner, line);
  } else {
    return owner->template Make<T>(owner);
  }
}

using L = KindRow::Line;
using F = Ld2Field::Type;

// These are the field lists of the 2.0 lines, in the order the fields follow the keyword. A
// comment's single field takes everything after the keyword's blank.
constexpr Ld2Field kCommentFields[] = {{F::kRest, "text"}};
// A contact's flag is written normal or negated, e.g. CONTACTS X1 negated.
constexpr Ld2Field kContactFields[] = {{F::kText, "name"}, {F::kContactFlag, "flag"}};
// Three flags, each False or True, come in this order: negated, set-only, reset-only. For example,
// COIL Y1 False True False is a set-only coil.
constexpr Ld2Field kCoilFields[] = {{F::kText, "name"},
                                    {F::kCoilFlag, "negated flag"},
                                    {F::kCoilFlag, "set-only flag"},
                                    {F::kCoilFlag, "reset-only flag"}};
// RTO, TON, TOF and TP share this list; the delay is microseconds or a time with a unit.
constexpr Ld2Field kTimerFields[] = {{F::kText, "name"}, {F::kDelay, "delay"}};
// CTC's number is its limit, while CTU and CTD share the next list, where the number is the
// preset.
constexpr Ld2Field kCounterFields[] = {{F::kText, "name"}, {F::kNumber, "limit"}};
constexpr Ld2Field kPresetCounterFields[] = {{F::kText, "name"}, {F::kNumber, "preset"}};
// The name is the last text, so white space at the end of the line belongs to the name.
constexpr Ld2Field kResetFields[] = {{F::kLastText, "name"}};
constexpr Ld2Field kMoveFields[] = {{F::kText, "destination"}, {F::kLastText, "source"}};
// All six compares share this list; only the second operand is a last text.
constexpr Ld2Field kCompareFields[] = {{F::kText, "first operand"},
                                       {F::kLastText, "second operand"}};
// All five arithmetic elements share this list. In the rows below, kNone with a builder marks a
// kind that only 2.0 files hold, and a null builder marks a kind a rung never holds, whose row
// serves only for its keyword.
constexpr Ld2Field kMathFields[] = {{F::kText, "destination"},
                                    {F::kText, "first operand"},
                                    {F::kLastText, "second operand"}};

// Indexed by Kind: RowOf relies on the order, which the static_assert below checks.
constexpr KindRow kRows[] = {
    {Kind::kComment, "COMMENT", L::kWithFields, Make<ELEM_COMMENT>, kCommentFields},
    {Kind::kOpen, "OPEN", L::kAlone, Make<ELEM_OPEN>},
    {Kind::kShort, "SHORT", L::kAlone, Make<ELEM_SHORT>},
    {Kind::kContacts, "CONTACTS", L::kWithFields, Make<ELEM_CONTACTS>, kContactFields},
    {Kind::kCoil, "COIL", L::kWithFields, Make<ELEM_COIL>, kCoilFields},
    {Kind::kTimer, "TIMER", L::kNone, nullptr},
    // A 0.1 file cannot hold a retentive timer; a 2.0 file can.
    {Kind::kRto, "RTO", L::kNone, Make<ELEM_RTO>, kTimerFields},
    {Kind::kTon, "TON", L::kWithFields, Make<ELEM_TON>, kTimerFields},
    {Kind::kTof, "TOF", L::kWithFields, Make<ELEM_TOF>, kTimerFields},
    {Kind::kCtc, "CTC", L::kWithFields, Make<ELEM_CTC>, kCounterFields},
    // Like the retentive timer, these exist only in 2.0 files.
    {Kind::kCtu, "CTU", L::kNone, Make<ELEM_CTU>, kPresetCounterFields},
    {Kind::kCtd, "CTD", L::kNone, Make<ELEM_CTD>, kPresetCounterFields},
    {Kind::kRes, "RES", L::kNone, Make<ELEM_RES>, kResetFields},
    {Kind::kTp, "TP", L::kNone, Make<ELEM_TP>, kTimerFields},
    {Kind::kOneShotRising, "OSR", L::kAlone, Make<ELEM_ONE_SHOT_RISING>},
    {Kind::kOneShotFalling, "OSF", L::kAlone, Make<ELEM_ONE_SHOT_FALLING>},
    {Kind::kMove, "MOVE", L::kWithFields, Make<ELEM_MOVE>, kMoveFields},
    {Kind::kEqu, "EQU", L::kWithFields, Make<ELEM_EQU>, kCompareFields},
    // Like the retentive timer, the other compares and the arithmetic exist in 2.0 files only.
    {Kind::kGrt, "GRT", L::kNone, Make<ELEM_COMPARE_OF<Kind::kGrt>>, kCompareFields},
    {Kind::kGeq, "GEQ", L::kNone, Make<ELEM_COMPARE_OF<Kind::kGeq>>, kCompareFields},
    {Kind::kLes, "LES", L::kNone, Make<ELEM_COMPARE_OF<Kind::kLes>>, kCompareFields},
    {Kind::kLeq, "LEQ", L::kNone, Make<ELEM_COMPARE_OF<Kind::kLeq>>, kCompareFields},
    {Kind::kNeq, "NEQ", L::kNone, Make<ELEM_COMPARE_OF<Kind::kNeq>>, kCompareFields},
    {Kind::kAdd, "ADD", L::kNone, Make<ELEM_MATH_OF<Kind::kAdd>>, kMathFields},
    {Kind::kSub, "SUB", L::kNone, Make<ELEM_MATH_OF<Kind::kSub>>, kMathFields},
    {Kind::kMul, "MUL", L::kNone, Make<ELEM_MATH_OF<Kind::kMul>>, kMathFields},
    {Kind::kDiv, "DIV", L::kNone, Make<ELEM_MATH_OF<Kind::kDiv>>, kMathFields},
    {Kind::kMod, "MOD", L::kNone, Make<ELEM_MATH_OF<Kind::kMod>>, kMathFields},
    {Kind::kSeries, "SERIES", L::kBlock, Make<ELEM_SERIES>},
    {Kind::kParallel, "PARALLEL", L::kBlock, Make<ELEM_PARALLEL>},
    {Kind::kProgram, "PROGRAM", L::kNone, nullptr},
    {Kind::kRung, "RUNG", L::kNone, nullptr},
    {Kind::kList, "LIST", L::kNone, nullptr},
    {Kind::kTargetList, "TARGET_LIST", L::kNone, nullptr},
    {Kind::kTarget, "TARGET", L::kNone, nullptr},
    {Kind::kIoList, "IO_LIST", L::kNone, nullptr},
    {Kind::kIo, "IO", L::kNone, nullptr},
    {Kind::kInput, "INPUT", L::kNone, nullptr},
    {Kind::kOutput, "OUTPUT", L::kNone, nullptr},
    {Kind::kRelay, "RELAY", L::kNone, nullptr},
};

// Returns true when each row's kind equals its index; for example, Kind::kCtu is 10 and sits at
// kRows[10].
constexpr bool RowsInKindOrder() {
  for (size_t i = 0; i < std::size(kRows); ++i) {
    if (static_cast<size_t>(kRows[i].kind) != i) return false;
  }
  return true;
}
// The build fails when a row in the middle is moved, inserted or removed, since RowOf indexes
// without searching.
static_assert(RowsInKindOrder());

}  // namespace

// This is a direct index by the enum's value, so `kind` must be a declared enumerator.
const KindRow& RowOf(Kind kind) { return kRows[static_cast<size_t>(kind)]; }

// The span covers the static table, so it stays valid for the life of the program.
std::span<const KindRow> AllKinds() { return kRows; }

std::string_view ELEM::Marker() const { return "*Error* ELEM Marker"; }
// Each marker below returns its kind's row keyword, so the marker a node writes is the keyword the
// readers match.
std::string_view ELEM_LIST::Marker() const { return RowOf(Kind::kList).keyword; }
std::string_view ELEM_IO_LIST::Marker() const { return RowOf(Kind::kIoList).keyword; }
std::string_view ELEM_TARGET::Marker() const { return RowOf(Kind::kTarget).keyword; }
std::string_view ELEM_TARGET_LIST::Marker() const { return RowOf(Kind::kTargetList).keyword; }
std::string_view ELEM_IO::Marker() const { return RowOf(Kind::kIo).keyword; }
std::string_view ELEM_IO_INPUT::Marker() const { return RowOf(Kind::kInput).keyword; }
std::string_view ELEM_IO_OUTPUT::Marker() const { return RowOf(Kind::kOutput).keyword; }
std::string_view ELEM_IO_RELAY::Marker() const { return RowOf(Kind::kRelay).keyword; }
std::string_view ELEM_RUNG::Marker() const { return RowOf(Kind::kRung).keyword; }
std::string_view ELEM_SERIES::Marker() const { return RowOf(Kind::kSeries).keyword; }
std::string_view ELEM_PARALLEL::Marker() const { return RowOf(Kind::kParallel).keyword; }
std::string_view ELEM_PROGRAM::Marker() const { return RowOf(Kind::kProgram).keyword; }
std::string_view ELEM_COMMENT::Marker() const { return RowOf(Kind::kComment).keyword; }
std::string_view ELEM_OPEN::Marker() const { return RowOf(Kind::kOpen).keyword; }
std::string_view ELEM_SHORT::Marker() const { return RowOf(Kind::kShort).keyword; }
std::string_view ELEM_CONTACTS::Marker() const { return RowOf(Kind::kContacts).keyword; }
std::string_view ELEM_COIL::Marker() const { return RowOf(Kind::kCoil).keyword; }
std::string_view ELEM_TIMER::Marker() const { return RowOf(Kind::kTimer).keyword; }
std::string_view ELEM_RTO::Marker() const { return RowOf(Kind::kRto).keyword; }
std::string_view ELEM_TON::Marker() const { return RowOf(Kind::kTon).keyword; }
std::string_view ELEM_TOF::Marker() const { return RowOf(Kind::kTof).keyword; }
std::string_view ELEM_CTC::Marker() const { return RowOf(Kind::kCtc).keyword; }
std::string_view ELEM_CTU::Marker() const { return RowOf(Kind::kCtu).keyword; }
std::string_view ELEM_CTD::Marker() const { return RowOf(Kind::kCtd).keyword; }
std::string_view ELEM_RES::Marker() const { return RowOf(Kind::kRes).keyword; }
std::string_view ELEM_TP::Marker() const { return RowOf(Kind::kTp).keyword; }
std::string_view ELEM_ONE_SHOT_RISING::Marker() const { return RowOf(Kind::kOneShotRising).keyword; }
std::string_view ELEM_ONE_SHOT_FALLING::Marker() const {
  return RowOf(Kind::kOneShotFalling).keyword;
}
std::string_view ELEM_MOVE::Marker() const { return RowOf(Kind::kMove).keyword; }
// One definition serves every compare through the virtual kind(); for example,
// ELEM_COMPARE_OF<Kind::kGeq> yields GEQ. ELEM_MATH works the same way.
std::string_view ELEM_COMPARE::Marker() const { return RowOf(kind()).keyword; }
std::string_view ELEM_MATH::Marker() const { return RowOf(kind()).keyword; }

// This switches over kind() instead of testing types. Series and parallel blocks answer as rungs
// because they derive from ELEM_RUNG.
const ELEM_RUNG* AsRung(const ELEM* node) {
  switch (node->kind()) {
    case Kind::kRung: case Kind::kSeries: case Kind::kParallel:
      return static_cast<const ELEM_RUNG*>(node);
    // Every other enumerator is listed and there is no default, so a Kind left out of this switch
    // draws the compiler's unhandled-case warning.
    case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kContacts:
    case Kind::kCoil: case Kind::kTimer: case Kind::kRto: case Kind::kTon: case Kind::kTof:
    case Kind::kCtc: case Kind::kOneShotRising: case Kind::kOneShotFalling: case Kind::kMove:
    case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
    case Kind::kNeq: case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv:
    case Kind::kMod: case Kind::kProgram: case Kind::kList: case Kind::kTargetList:
    case Kind::kTarget: case Kind::kIoList: case Kind::kIo: case Kind::kInput: case Kind::kOutput:
    case Kind::kRelay:
    case Kind::kCtu: case Kind::kCtd: case Kind::kRes: case Kind::kTp:
      return nullptr;
  }
  // This line is reached only when kind() returns a value that no enumerator names.
  return nullptr;
}

// The four I/O kinds are cast down to ELEM_IO. The cast assumes that every node of these kinds is
// an ELEM_IO, which the switch itself does not check.
const ELEM_IO* AsIoEntry(const ELEM* node) {
  switch (node->kind()) {
    case Kind::kIo: case Kind::kInput: case Kind::kOutput: case Kind::kRelay:
      return static_cast<const ELEM_IO*>(node);
    case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kContacts:
    case Kind::kCoil: case Kind::kTimer: case Kind::kRto: case Kind::kTon: case Kind::kTof:
    case Kind::kCtc: case Kind::kOneShotRising: case Kind::kOneShotFalling: case Kind::kMove:
    case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
    case Kind::kNeq: case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv:
    case Kind::kMod: case Kind::kSeries: case Kind::kParallel: case Kind::kProgram:
    case Kind::kRung: case Kind::kList: case Kind::kTargetList: case Kind::kTarget:
    case Kind::kIoList:
    case Kind::kCtu: case Kind::kCtd: case Kind::kRes: case Kind::kTp:
      return nullptr;
  }
  // As in AsRung, this is reached only for a value that no enumerator names.
  return nullptr;
}
