// Base versions of the four operations: each reports that it cannot be used and goes on.
#include "elements/elem.h"

#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "vm/vm_compiler.h"

void ELEM::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  sw.Put(Indent).Put(Marker()).Put("*ERROR* ELEM WriteToTextStream : can't be used").EndLine();
}

void ELEM::LoadFromTextStream(LineReader& sr, int32_t&) {
  sr.Console().Line("*ERROR* ELEM LoadFromTextStream : can't be used");
}

void ELEM::vmCompile2(VM_COMPILER& vmc, std::string_view) const {
  std::string msg = "*ERROR* ELEM  vmCompile2 : ";
  msg.append(Marker());
  vmc.Oops(msg);
}
