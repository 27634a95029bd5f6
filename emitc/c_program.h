// A decoded listing as a C99 program: one scan function over a state struct, straight-line
// code with a label wherever a jump or a skip lands, for a chip or a host to build.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/listing.h"

class LineWriter;

struct CProgramOptions {
  std::string_view programName;    // in the file's first comment
  int32_t cycleMicroseconds = 0;   // KORVANE_CYCLE_US, for the platform's wait
  // Instructions per part: the scan is split into functions of about this many, at points no
  // jump or skip crosses, so a C compiler is never handed one huge function.
  uint32_t partInstructions = 1000;
};

// The I/O of a listing as the C program sees it: bits at a port's address, inputs (which the
// code never writes) and outputs (which it does), each once, in bits-table order.
struct CProgramIo {
  std::vector<Watched> inputs;
  std::vector<Watched> outputs;
};
CProgramIo IoOf(const Listing& listing);

// Writes `listing` as one C99 translation unit; docs/formats.md describes what it holds.
void WriteCProgram(const Listing& listing, const CProgramOptions& options, LineWriter& out);
