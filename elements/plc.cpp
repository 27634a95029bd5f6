#include "elements/plc.h"

#include "io/line_writer.h"

PLC::PLC(LineWriter& console)
    : console_(console),
      targets(std::make_unique<ELEM_TARGET_LIST>(this)),
      program(std::make_unique<ELEM_PROGRAM>(this)) {
  console_.Line("PLC created");
}

int32_t PLC::CycleTime() const {
  constexpr int32_t kLegacyCycle = 10000;
  if (!useFileCycle || selTarget == nullptr || selTarget->cycleTime <= 0) return kLegacyCycle;
  return selTarget->cycleTime;
}

bool PLC::HoldsParallel() const {
  // Iterative, since blocks nest a thousand levels deep.
  std::vector<const ELEM_LIST*> pending{program.get()};
  while (!pending.empty()) {
    const ELEM_LIST* list = pending.back();
    pending.pop_back();
    for (const auto& item : list->items) {
      if (dynamic_cast<const ELEM_PARALLEL*>(item.get()) != nullptr) return true;
      if (const auto* block = dynamic_cast<const ELEM_LIST*>(item.get())) pending.push_back(block);
    }
  }
  return false;
}
