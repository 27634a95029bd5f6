// Compiling the structure: the target's comment and I/O bits, the program's rungs, each rung
// copying the state it receives into "$rung_top", and the series and parallel blocks.
#include <string>
#include <vector>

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

void ELEM_SERIES::vmCompile2(VM_COMPILER& vmc, std::string_view StateInOut) const {
  if (!vmc.parallelAsOr) {
    ELEM_RUNG::vmCompile2(vmc, StateInOut);
    return;
  }
  // No copy into "$rung_top": the state received may be an enclosing branch's own bit.
  vmc.Comment("SERIES");
  for (const auto& item : items) item->vmCompile2(vmc, StateInOut);
  vmc.Comment("END SERIES");
}

void ELEM_PARALLEL::vmCompile2(VM_COMPILER& vmc, std::string_view StateInOut) const {
  if (!vmc.parallelAsOr) {
    ELEM_RUNG::vmCompile2(vmc, StateInOut);
    return;
  }
  vmc.Comment({"PARALLEL on ", StateInOut});
  // Each branch runs on a bit of its own, so the block's state keeps its entry value for the
  // next branch; reserved, so the name a nested block runs on never moves.
  std::vector<std::string> branches;
  branches.reserve(items.size());
  for (const auto& item : items) {
    const std::string& branch = branches.emplace_back(vmc.AllocateBitOneShot("Branch"));
    vmc.Comment({"branch on ", branch});
    vmc.vmGetBit(StateInOut);
    vmc.vmPutBit(branch);
    item->vmCompile2(vmc, branch);
  }
  vmc.Comment({"END PARALLEL: ", StateInOut, " set when a branch is powered"});
  vmc.vmClearBit(StateInOut);
  for (const std::string& branch : branches) {
    vmc.vmSkipIfBitClear(branch);
    vmc.vmSetBit(StateInOut);
  }
}
