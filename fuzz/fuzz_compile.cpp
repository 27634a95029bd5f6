// libFuzzer target: one input is the blink.ld of a no-argument run, on files in memory,
// through the same run function as the tool itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/fd_input.h"
#include "driver/run.h"
#include "io/file_system.h"
#include "io/line_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFileSystem files;
  files.files["blink.ld"] = std::string(reinterpret_cast<const char*>(data), size);
  NullSink out, err;
  StringInput in;
  RunEnvironment env{files, out, err, in};
  Run({}, env);
  return 0;
}
