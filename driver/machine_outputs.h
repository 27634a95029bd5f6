// The outputs that run a compiled program outside the simulator: its byte-code image and the
// firmware for its target's AVR chip. Both are made from the listing's decoding, so they run
// what the listing says.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class PLC;

// Why an input's image or firmware cannot be made; nothing of that input is written.
class MachineOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MachineOutputs {
  std::optional<std::string> image;  // the image's bytes, when asked for
  std::optional<std::string> hex;    // the firmware in Intel HEX, when asked for
  std::string usage;                 // flash and RAM the firmware uses, one line
};

// Throws MachineOutputError.
MachineOutputs MakeMachineOutputs(const PLC& plc, std::string_view listingText, bool image, bool hex);
