// Contacts gate the rung state bit with a named bit; coils write the rung state into one;
// open always interrupts the power and short always passes it.
#include <string>

#include "elements/contacts.h"
#include "vm/vm_compiler.h"

void ELEM_CONTACTS::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  vmc.Comment({Marker(), " ", name});
  vmc.AllocateBit(*symbol, name);
  if (negated) {
    vmc.vmSkipIfBitClear(*symbol);
  } else {
    vmc.vmSkipIfBitSet(*symbol);
  }
  vmc.vmClearBit(StateInOut);
}

void ELEM_COIL::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  vmc.Comment({Marker(), " ", name});
  vmc.AllocateBit(*symbol, name);
  if (negated) {
    vmc.vmClearBit(vmc.Accumulator(), "set $Bit used by GetBit/PutBit");
    vmc.vmSkipIfBitSet(StateInOut);
    vmc.vmSetBit(vmc.Accumulator());
    vmc.vmPutBit(*symbol);
  } else if (setOnly) {
    vmc.vmSkipIfBitClear(StateInOut);
    vmc.vmSetBit(*symbol, "set only");
  } else if (resetOnly) {
    vmc.vmSkipIfBitClear(StateInOut);
    vmc.vmClearBit(*symbol, "reset only");
  } else {
    vmc.vmGetBit(StateInOut);
    vmc.vmPutBit(*symbol);
  }
}

void ELEM_COMMENT::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  // The console run's listing gives a comment no code: it reaches the base version.
  ELEM_LEAF::vmCompile2(vmc, StateInOut);
}

void ELEM_OPEN::vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const {
  vmc.Comment(Marker());
  vmc.vmClearBit(StateInOut);
}

void ELEM_SHORT::vmCompile2(VM_COMPILER& vmc, const Symbol&) const { vmc.Comment(Marker()); }
