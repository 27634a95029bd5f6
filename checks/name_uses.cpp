#include "checks/name_uses.h"

#include <optional>

#include "elements/arithmetic.h"
#include "elements/compare.h"
#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/lists.h"
#include "elements/move.h"
#include "elements/plc.h"
#include "elements/target.h"
#include "elements/timers.h"
#include "text/number.h"

namespace {

// How an entry of the I/O list uses its name; none for a node that is no entry.
std::optional<NameUseKind> IoKind(const ELEM& entry) {
  switch (entry.kind()) {
    case Kind::kInput: return NameUseKind::kInput;
    case Kind::kOutput: return NameUseKind::kOutput;
    case Kind::kIo: case Kind::kRelay: return NameUseKind::kRelay;
    case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kContacts:
    case Kind::kCoil: case Kind::kTimer: case Kind::kRto: case Kind::kTon: case Kind::kTof:
    case Kind::kCtc: case Kind::kOneShotRising: case Kind::kOneShotFalling: case Kind::kMove:
    case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
    case Kind::kNeq: case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv:
    case Kind::kMod: case Kind::kSeries: case Kind::kParallel: case Kind::kProgram:
    case Kind::kRung: case Kind::kList: case Kind::kTargetList: case Kind::kTarget:
    case Kind::kIoList:
    case Kind::kCtu: case Kind::kCtd: case Kind::kRes: case Kind::kTp:
      return std::nullopt;
  }
  return std::nullopt;
}

NameUseKind CoilKind(const ELEM_COIL& coil) {
  if (coil.Negated() || (!coil.SetOnly() && !coil.ResetOnly())) return NameUseKind::kCoil;
  return coil.SetOnly() ? NameUseKind::kSetCoil : NameUseKind::kResetCoil;
}

}  // namespace

bool IsBitUse(NameUseKind kind) {
  switch (kind) {
    case NameUseKind::kContact:
    case NameUseKind::kCoil:
    case NameUseKind::kSetCoil:
    case NameUseKind::kResetCoil:
    case NameUseKind::kInput:
    case NameUseKind::kOutput:
    case NameUseKind::kRelay:
      return true;
    default:
      return false;
  }
}

bool SetsName(NameUseKind kind) {
  switch (kind) {
    case NameUseKind::kCoil:
    case NameUseKind::kSetCoil:
    case NameUseKind::kResetCoil:
    case NameUseKind::kInput:
    case NameUseKind::kMoveDest:
      return true;
    default:
      return false;
  }
}

ProgramNames::ProgramNames(const PLC& plc) {
  if (const ELEM_TARGET* target = plc.SelectedTarget()) {
    for (const ELEM* item : target->io_list->items) {
      if (const std::optional<NameUseKind> kind = IoKind(*item)) {
        Add(static_cast<const ELEM_IO*>(item)->name, *kind, *item, 0, 0);
      }
    }
  }
  int32_t rung = 0;
  for (const ELEM* item : plc.Program().items) Walk(*item, ++rung);
}

void ProgramNames::Walk(const ELEM& element, int32_t rung) {
  switch (element.kind()) {
    case Kind::kProgram: case Kind::kRung: case Kind::kSeries: case Kind::kParallel:
    case Kind::kList: case Kind::kTargetList: case Kind::kIoList:
      for (const ELEM* item : static_cast<const ELEM_LIST&>(element).items) Walk(*item, rung);
      return;
    case Kind::kContacts:
      Add(static_cast<const ELEM_CONTACTS&>(element).Name(), NameUseKind::kContact, element, 1, rung);
      break;
    case Kind::kCoil: {
      const auto& coil = static_cast<const ELEM_COIL&>(element);
      Add(coil.Name(), CoilKind(coil), element, 1, rung);
      break;
    }
    case Kind::kTimer: case Kind::kRto: case Kind::kTon: case Kind::kTof: case Kind::kTp:
      Add(static_cast<const ELEM_TIMER&>(element).name, NameUseKind::kTimer, element, 1, rung);
      break;
    case Kind::kCtc:
      Add(static_cast<const ELEM_CTC&>(element).Name(), NameUseKind::kCounter, element, 1, rung);
      break;
    case Kind::kCtu: case Kind::kCtd:
      Add(static_cast<const ELEM_PRESET_COUNTER&>(element).Name(), NameUseKind::kCounter, element,
          1, rung);
      break;
    case Kind::kRes:
      Add(static_cast<const ELEM_RES&>(element).Name(), NameUseKind::kReset, element, 1, rung);
      break;
    case Kind::kMove: {
      const auto& move = static_cast<const ELEM_MOVE&>(element);
      if (!IsNumber(move.Dest())) Add(move.Dest(), NameUseKind::kMoveDest, element, 1, rung);
      if (!IsNumber(move.Src())) Add(move.Src(), NameUseKind::kMoveSource, element, 2, rung);
      break;
    }
    case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
    case Kind::kNeq: {
      const auto& compare = static_cast<const ELEM_COMPARE&>(element);
      if (!IsNumber(compare.Op1())) Add(compare.Op1(), NameUseKind::kCompare, element, 1, rung);
      if (!IsNumber(compare.Op2())) Add(compare.Op2(), NameUseKind::kCompare, element, 2, rung);
      break;
    }
    case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod: {
      const auto& math = static_cast<const ELEM_MATH&>(element);
      if (!IsNumber(math.Dest())) Add(math.Dest(), NameUseKind::kMoveDest, element, 1, rung);
      if (!IsNumber(math.Op1())) Add(math.Op1(), NameUseKind::kMoveSource, element, 2, rung);
      if (!IsNumber(math.Op2())) Add(math.Op2(), NameUseKind::kMoveSource, element, 3, rung);
      break;
    }
    case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kOneShotRising:
    case Kind::kOneShotFalling: case Kind::kTarget: case Kind::kIo: case Kind::kInput:
    case Kind::kOutput: case Kind::kRelay:
      break;  // names nothing
  }
  leaves_.push_back(&element);
}

void ProgramNames::Add(std::string_view name, NameUseKind kind, const ELEM& where, int32_t field,
                       int32_t rung) {
  if (name.empty()) return;
  Symbol& symbol = index_.Intern(name);
  if (symbol.number == 0) {
    names_.push_back({symbol.Spelling(), symbol.Key(), {}});
    symbol.number = static_cast<uint32_t>(names_.size());
  }
  names_[symbol.number - 1].uses.push_back({kind, where.sourceLine, where.sourceColumn, field, rung, &where});
}

const NameRecord* ProgramNames::Find(std::string_view name) const {
  const Symbol* symbol = index_.Find(name);
  return symbol == nullptr || symbol->number == 0 ? nullptr : &names_[symbol->number - 1];
}
