// Compiling the structure: the target's comment and I/O bits, the program's rungs, each rung
// copying the state it receives into "$rung_top", and the series and parallel blocks.
#include <string>

#include "elements/lists.h"
#include "elements/plc.h"
#include "elements/target.h"
#include "vm/vm_compiler.h"

void ELEM::vmCompile2(VM_COMPILER& vmc, const Symbol&) const {
  std::string msg = "*ERROR* ELEM  vmCompile2 : ";
  msg.append(Marker());
  vmc.Oops(msg);
}

void PLC::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  // A file without a header line has no target; its part of the listing is left out.
  if (selTarget != nullptr) selTarget->vmCompile2(vmc, StateInOut);
  vmc.vmSetBit(vmc.MasterRelay(), "master relay");
  program->vmCompile2(vmc, StateInOut);
}

void ELEM_TARGET::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  vmc.Comment({"Target : ", micro});
  io_list->vmCompile2(vmc, StateInOut);
}

void ELEM_IO_LIST::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  for (const auto& item : items) item->vmCompile2(vmc, StateInOut);
}

void ELEM_IO::vmCompile2(VM_COMPILER& vmc, const Symbol&) const {
  std::string address = port + ":#" + std::to_string(bit);
  vmc.Comment({name, " = ", address});
  vmc.AddBitInfo(*symbol, name, address);
}

void ELEM_PROGRAM::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  for (const auto& rung : items) rung->vmCompile2(vmc, StateInOut);
}

void ELEM_RUNG::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  vmc.Comment("= RUNG =");
  vmc.vmGetBit(StateInOut);
  vmc.vmPutBit(vmc.RungTop());
  for (const auto& item : items) item->vmCompile2(vmc, vmc.RungTop());
}

// The console run compiles a block as a rung nested in the rung; compiler mode has its own
// code for them (compiler/target_code.cpp).
void ELEM_SERIES::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  ELEM_RUNG::vmCompile2(vmc, StateInOut);
}

void ELEM_PARALLEL::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  ELEM_RUNG::vmCompile2(vmc, StateInOut);
}
