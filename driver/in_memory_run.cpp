#include "driver/in_memory_run.h"

#include "driver/plc.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "reader/mcu_selection.h"
#include "vm/vm_compiler.h"

// Runs the loader, the 2.0 writer, the compiler and the bits-table dump in that order, each
// writing into its own string sink.
InMemoryRun RunInMemory(std::string source) {
  // Reset first, because a program loaded earlier may have left a different selection behind.
  mcuOldFormat0_1 = 0;
  InMemoryRun result;
  StringSink consoleSink, errorSink, fileSink;
  {
    LineWriter console(consoleSink);
    LineWriter errors(errorSink, "\n");
    PLC plc(console, errors);
    LineReader sr(std::move(source), console);
    result.loaded = plc.LoadFromLines(sr);
    LineWriter file(fileSink);
    plc.WriteToTextStream(file, "");
    VM_COMPILER vmc(console);
    vmc.Mnemo0_1();
    vmc.Reset();
    plc.vmCompile2(vmc, "$mcr");
    vmc.DumpBitsTable(console);
  }
  result.console = std::move(consoleSink.text);
  result.errors = std::move(errorSink.text);
  result.file = std::move(fileSink.text);
  return result;
}
