#include "checks/name_uses.h"

#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/lists.h"
#include "elements/move.h"
#include "elements/plc.h"
#include "elements/target.h"
#include "elements/timers.h"
#include "text/number.h"

namespace {

NameUseKind IoKind(const ELEM_IO& entry) {
  if (dynamic_cast<const ELEM_IO_INPUT*>(&entry) != nullptr) return NameUseKind::kInput;
  if (dynamic_cast<const ELEM_IO_OUTPUT*>(&entry) != nullptr) return NameUseKind::kOutput;
  return NameUseKind::kRelay;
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
      if (const auto* entry = dynamic_cast<const ELEM_IO*>(item)) {
        Add(entry->name, IoKind(*entry), *entry, 0, 0);
      }
    }
  }
  int32_t rung = 0;
  for (const ELEM* item : plc.Program().items) Walk(*item, ++rung);
}

void ProgramNames::Walk(const ELEM& element, int32_t rung) {
  if (const auto* list = dynamic_cast<const ELEM_LIST*>(&element)) {
    for (const ELEM* item : list->items) Walk(*item, rung);
    return;
  }
  leaves_.push_back(&element);
  if (const auto* contact = dynamic_cast<const ELEM_CONTACTS*>(&element)) {
    Add(contact->Name(), NameUseKind::kContact, element, 1, rung);
  } else if (const auto* coil = dynamic_cast<const ELEM_COIL*>(&element)) {
    Add(coil->Name(), CoilKind(*coil), element, 1, rung);
  } else if (const auto* timer = dynamic_cast<const ELEM_TIMER*>(&element)) {
    Add(timer->name, NameUseKind::kTimer, element, 1, rung);
  } else if (const auto* counter = dynamic_cast<const ELEM_CTC*>(&element)) {
    Add(counter->Name(), NameUseKind::kCounter, element, 1, rung);
  } else if (const auto* move = dynamic_cast<const ELEM_MOVE*>(&element)) {
    if (!IsNumber(move->Dest())) Add(move->Dest(), NameUseKind::kMoveDest, element, 1, rung);
    if (!IsNumber(move->Src())) Add(move->Src(), NameUseKind::kMoveSource, element, 2, rung);
  } else if (const auto* compare = dynamic_cast<const ELEM_EQU*>(&element)) {
    if (!IsNumber(compare->Op1())) Add(compare->Op1(), NameUseKind::kCompare, element, 1, rung);
    if (!IsNumber(compare->Op2())) Add(compare->Op2(), NameUseKind::kCompare, element, 2, rung);
  }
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
