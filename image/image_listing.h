// An image read back into the listing text it encodes, so every tool that runs a listing runs
// an image the same way. The image is checked by the runtime's own loader first.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ImageProgram {
  std::string listing;  // LF line ends, labels "L<index>", then the bits table
  uint32_t cycleMicros = 0;
};

// Throws ImageError with the loader's reason for a malformed image, or one without names.
ImageProgram ReadImage(std::string_view bytes);

// Whether `bytes` start as an image does.
bool LooksLikeImage(std::string_view bytes);
