// Intel HEX: data records of 16 bytes, extended linear address records past 64 KiB, and the
// end-of-file record; CR LF line ends, as programmers expect.
#pragma once
#include <cstdint>
#include <span>
#include <string>

std::string IntelHex(std::span<const uint8_t> bytes);
