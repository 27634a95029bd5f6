// Compiling the structure: the target's comment and I/O bits, the program's rungs, and each
// rung or nested block copying the state it receives into "$rung_top" for its elements.
#include <string>

#include "elements/lists.h"
#include "elements/target.h"
#include "vm/vm_compiler.h"

namespace {
constexpr std::string_view kRungTop = "$rung_top";
}

void ELEM_TARGET::vmCompile2(VM_COMPILER& vmc, std::string_view StateInOut) const {
  vmc.Comment({"Target : ", micro});
  io_list->vmCompile2(vmc, StateInOut);
}

void ELEM_IO_LIST::vmCompile2(VM_COMPILER& vmc, std::string_view StateInOut) const {
  for (const auto& item : items) item->vmCompile2(vmc, StateInOut);
}

void ELEM_IO::vmCompile2(VM_COMPILER& vmc, std::string_view) const {
  std::string address = port + ":#" + std::to_string(bit);
  vmc.Comment({name, " = ", address});
  vmc.AddBitInfo(name, address);
}

void ELEM_PROGRAM::vmCompile2(VM_COMPILER& vmc, std::string_view StateInOut) const {
  for (const auto& rung : items) rung->vmCompile2(vmc, StateInOut);
}

void ELEM_RUNG::vmCompile2(VM_COMPILER& vmc, std::string_view StateInOut) const {
  vmc.Comment("= RUNG =");
  vmc.vmGetBit(StateInOut);
  vmc.vmPutBit(kRungTop);
  for (const auto& item : items) item->vmCompile2(vmc, kRungTop);
}
