// The byte-code image of a decoded listing: the compact binary the runtime interpreter loads
// (header, code, constants, I/O map, names), as docs/formats.md describes it.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "machine/listing.h"

// A program the image format cannot hold (more than 65,535 instructions, slots or constants).
class ImageLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An I/O entry of the target: its listing address ("PortD:#2") and whether it drives its pin.
struct ImagePin {
  std::string address;
  bool output = false;
};

struct ImageContents {
  const Listing& listing;
  uint32_t cycleMicros = 0;            // 0: the program gives none
  std::span<const ImagePin> pins;      // entries whose address is no port bit are left out
  bool withNames = true;               // the names section, for tools; firmware leaves it out
};

// The image's bytes. Throws ImageLimitError.
std::string WriteImage(const ImageContents& contents);

// The port letter and bit of a port address ("PortD:#2": 'D', 2), or false.
bool ParsePortAddress(std::string_view address, char& port, int& bit);
