// libFuzzer target: one input is loaded as a 0.1 program, written as a 2.0 file and compiled,
// all in memory, exactly as the tool does it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/in_memory_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunInMemory(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
