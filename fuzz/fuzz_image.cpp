// libFuzzer target for byte-code images: the runtime's loader takes any bytes; an image it
// accepts runs a few scans within exactly the memory it asked for, and reads back into a
// listing or is refused with an ImageError.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "image/image_listing.h"
#include "machine/listing.h"
#include "runtime/korvane_runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  const uint32_t needed = size >= KRT_HEADER_SIZE
                              ? krt_memory_needed(static_cast<uint16_t>(data[14] | data[15] << 8),
                                                  static_cast<uint16_t>(data[16] | data[17] << 8))
                              : 0;
  const auto memory = std::make_unique<int32_t[]>(needed / 4 + 1);
  krt_machine machine{};
  krt_error error{};
  if (krt_load(&machine, data, static_cast<uint32_t>(size), memory.get(), needed, &error)) {
    for (int scan = 0; scan < 3; ++scan) krt_scan(&machine);
  }
  try {
    const ImageProgram program = ReadImage(std::string_view(reinterpret_cast<const char*>(data), size));
    Listing::Decode(program.listing);
  } catch (const ImageError&) {
  } catch (const ListingError&) {
  }
  return 0;
}
