// libFuzzer target: one input is the blink.ld of a no-argument run, on files in memory,
// through the same run function as the tool itself. The same input then checks the 2.0
// round trip, read as a 0.1 file and, when it is one, as a 2.0 file; and, when it is a
// ladder with plain names that compiler mode accepts, that its listing, run on the machine,
// computes what the ladder says, scan by scan, for every element kind. Compiler mode also
// draws it, as text and as a page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/fd_input.h"
#include "driver/run.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "reader/format.h"
#include "tests/ld2_round_trip.h"
#include "tests/listing_semantics.h"

namespace {

bool ListingDisagreesWithLadder(const std::string& input) {
  LoadedProject project;
  if (!LoadEither(project, input) || !LadderEvaluator::Models(project.plc.Program())) {
    return false;
  }
  try {
    return !Disagreement(input, ParallelBlocks::AsOr, input.size()).empty();
  } catch (const NotCompiled&) {
    return false;  // compiler mode found an error in it: nothing to run
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  MemoryFileSystem files;
  files.files["blink.ld"] = input;
  NullSink out, err;
  StringInput in;
  RunEnvironment env{files, out, err, in};
  Run({}, env);
  files.files["views.ld"] = input;
  Run({"--diagram", "--width", "40", "--html=views.html", "views.ld"}, env);

  if (!RoundTripFault(input).empty()) __builtin_trap();
  if (!Ld2StabilityFault(input).empty()) __builtin_trap();
  if (ListingDisagreesWithLadder(input)) __builtin_trap();
  return 0;
}
