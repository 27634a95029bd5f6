#include "driver/plc.h"

#include <typeinfo>
#include <vector>

#include "io/line_writer.h"
#include "vm/vm_compiler.h"

PLC::PLC(LineWriter& console, LineWriter& errors)
    : console_(console),
      errors_(errors),
      targets(std::make_unique<ELEM_TARGET_LIST>(this)),
      program(std::make_unique<ELEM_PROGRAM>(this)) {
  console_.Line("PLC created");
}

void PLC::vmCompile2(VM_COMPILER& vmc, std::string_view StateInOut) const {
  // A file without a header line has no target; its part of the listing is left out.
  if (selTarget != nullptr) selTarget->vmCompile2(vmc, StateInOut);
  vmc.vmSetBit("$mcr", "master relay");
  program->vmCompile2(vmc, StateInOut);
}

bool PLC::HoldsParallel() const {
  // Iterative, since blocks nest a thousand levels deep.
  std::vector<const ELEM_LIST*> pending{program.get()};
  while (!pending.empty()) {
    const ELEM_LIST* list = pending.back();
    pending.pop_back();
    for (const auto& item : list->items) {
      const ELEM& node = *item;
      const std::type_info& type = typeid(node);
      if (type == typeid(ELEM_PARALLEL)) return true;
      if (type == typeid(ELEM_RUNG) || type == typeid(ELEM_SERIES)) {
        pending.push_back(static_cast<const ELEM_RUNG*>(item.get()));
      }
    }
  }
  return false;
}

void ReportProblem(LineWriter& errors, std::string_view text) {
  errors.Put("korvane-compile: ").Put(text).EndLine();
  errors.Flush();
}
