// Contacts gate the rung state bit with a named bit; coils write the rung state into one;
// open always interrupts the power and short always passes it.
#include <string>

#include "elements/contacts.h"
#include "vm/vm_compiler.h"

void ELEM_CONTACTS::vmCompile2(VM_COMPILER& vmc, std::string_view StateInOut) const {
  vmc.Comment({Marker(), " ", name});
  vmc.AllocateBit(name);
  if (negated) {
    vmc.vmSkipIfBitClear(name);
  } else {
    vmc.vmSkipIfBitSet(name);
  }
  vmc.vmClearBit(StateInOut);
}

void ELEM_COIL::vmCompile2(VM_COMPILER& vmc, std::string_view StateInOut) const {
  vmc.Comment({Marker(), " ", name});
  vmc.AllocateBit(name);
  if (negated) {
    vmc.vmClearBit("$Bit", "set $Bit used by GetBit/PutBit");
    vmc.vmSkipIfBitSet(StateInOut);
    vmc.vmSetBit("$Bit");
    vmc.vmPutBit(name);
  } else if (setOnly) {
    vmc.vmSkipIfBitClear(StateInOut);
    vmc.vmSetBit(name, "set only");
  } else if (resetOnly) {
    vmc.vmSkipIfBitClear(StateInOut);
    vmc.vmClearBit(name, "reset only");
  } else {
    vmc.vmGetBit(StateInOut);
    vmc.vmPutBit(name);
  }
}

void ELEM_OPEN::vmCompile2(VM_COMPILER& vmc, std::string_view StateInOut) const {
  vmc.Comment(Marker());
  vmc.vmClearBit(StateInOut);
}

void ELEM_SHORT::vmCompile2(VM_COMPILER& vmc, std::string_view) const { vmc.Comment(Marker()); }
