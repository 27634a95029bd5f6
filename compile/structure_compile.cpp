// Compiling the structure: the target's comment and I/O bits, the program's rungs, each rung
// copying the state it receives into "$rung_top", and the series and parallel blocks.
#include <string>
#include <vector>

#include "compile/user_names.h"
#include "elements/lists.h"
#include "elements/plc.h"
#include "elements/target.h"
#include "vm/vm_compiler.h"

namespace {

// One element of a block on `state`, then the hook that marks where its code ends.
void CompileChild(VM_COMPILER& vmc, const ELEM& child, const Symbol& state) {
  child.vmCompile2(vmc, state);
  if (vmc.onElementEnd) vmc.onElementEnd(child, state);
}

}  // namespace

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
  CheckIoAddresses(vmc, *this);
}

void ELEM_IO::vmCompile2(VM_COMPILER& vmc, const Symbol&) const {
  std::string address = port + ":#" + std::to_string(bit);
  vmc.Comment({name, " = ", address});
  vmc.AddBitInfo(*symbol, name, address);
}

void ELEM_PROGRAM::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  for (const auto& rung : items) {
    if (vmc.onRungStart) vmc.onRungStart();
    rung->vmCompile2(vmc, StateInOut);
  }
}

void ELEM_RUNG::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  vmc.Comment("= RUNG =");
  vmc.vmGetBit(StateInOut);
  vmc.vmPutBit(vmc.RungTop());
  for (const auto& item : items) CompileChild(vmc, *item, vmc.RungTop());
}

void ELEM_SERIES::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  if (!vmc.parallelAsOr) {
    ELEM_RUNG::vmCompile2(vmc, StateInOut);
    return;
  }
  // No copy into "$rung_top": the state received may be an enclosing branch's own bit.
  vmc.Comment("SERIES");
  for (const auto& item : items) CompileChild(vmc, *item, StateInOut);
  vmc.Comment("END SERIES");
}

void ELEM_PARALLEL::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  if (!vmc.parallelAsOr) {
    ELEM_RUNG::vmCompile2(vmc, StateInOut);
    return;
  }
  // Rows of the bits table never move, so the name stays valid while branches are added.
  const std::string_view state = vmc.BitName(StateInOut);
  vmc.Comment({"PARALLEL on ", state});
  // Each branch runs on a bit of its own, so the block's state keeps its entry value for the
  // next branch.
  std::vector<const Symbol*> branches;
  branches.reserve(items.size());
  for (const auto& item : items) {
    const Symbol& branch = vmc.NewOneShotBit(vmc.Branches());
    branches.push_back(&branch);
    vmc.Comment({"branch on ", vmc.BitName(branch)});
    vmc.vmGetBit(StateInOut);
    vmc.vmPutBit(branch);
    CompileChild(vmc, *item, branch);
  }
  vmc.Comment({"END PARALLEL: ", state, " set when a branch is powered"});
  vmc.vmClearBit(StateInOut);
  for (const Symbol* branch : branches) {
    vmc.vmSkipIfBitClear(*branch);
    vmc.vmSetBit(StateInOut);
  }
}
