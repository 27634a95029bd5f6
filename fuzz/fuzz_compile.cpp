// libFuzzer target: one input is loaded as a 0.1 program, written as a 2.0 file and compiled,
// all in memory, exactly as the tool does it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/plc.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "reader/mcu_selection.h"
#include "vm/vm_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mcuOldFormat0_1 = 0;  // as at process start
  StringSink consoleSink;
  StringSink errorSink;
  StringSink fileSink;
  {
    LineWriter console(consoleSink);
    LineWriter errors(errorSink, "\n");
    PLC plc(console, errors);
    LineReader sr(std::string(reinterpret_cast<const char*>(data), size), console);
    plc.LoadFromLines(sr);
    LineWriter file(fileSink);
    plc.WriteToTextStream(file, "");
    VM_COMPILER vmc(console);
    vmc.Mnemo0_1();
    vmc.Reset();
    plc.vmCompile2(vmc, "$mcr");
    vmc.DumpBitsTable(console);
  }
  return 0;
}
