// libFuzzer target: one input is the blink.ld of a no-argument run, on files in memory,
// through the same run function as the tool itself. The same input then checks the 2.0
// round trip, read as a 0.1 file and, when it is one, as a 2.0 file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/fd_input.h"
#include "driver/run.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "tests/ld2_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  MemoryFileSystem files;
  files.files["blink.ld"] = input;
  NullSink out, err;
  StringInput in;
  RunEnvironment env{files, out, err, in};
  Run({}, env);

  if (!RoundTripFault(input).empty()) __builtin_trap();
  if (!Ld2StabilityFault(input).empty()) __builtin_trap();
  return 0;
}
