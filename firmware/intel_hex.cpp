/*
 * Writes bytes as Intel HEX from address zero: 16-byte data records, an extended linear address
 * record whenever the upper 16 address bits change, and a closing end-of-file record.
 */
#include "firmware/intel_hex.h"

#include <algorithm>

namespace {

void Record(std::string& out, uint32_t address, uint8_t type, std::span<const uint8_t> data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  uint8_t sum = 0;
  const auto put = [&](uint8_t byte) {
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0xF]);
    sum = static_cast<uint8_t>(sum + byte);
  };
  out.push_back(':');
  put(static_cast<uint8_t>(data.size()));
  put(static_cast<uint8_t>(address >> 8));
  put(static_cast<uint8_t>(address));
  put(type);
  for (const uint8_t byte : data) put(byte);
  // The checksum makes the record's bytes sum to zero mod 256, so the end record 00 00 00 01 gets
  // FF.
  put(static_cast<uint8_t>(0x100 - sum));
  out.append("\r\n");
}

}  // namespace

std::string IntelHex(std::span<const uint8_t> bytes) {
  std::string out;
  uint32_t segment = 0;
  for (size_t at = 0; at < bytes.size(); at += 16) {
    const auto address = static_cast<uint32_t>(at);
    // Needed only from 64 KiB on; since 65536 is a multiple of 16, no data record crosses the
    // boundary.
    if ((address >> 16) != segment) {
      segment = address >> 16;
      const uint8_t upper[] = {static_cast<uint8_t>(segment >> 8), static_cast<uint8_t>(segment)};
      Record(out, 0, 0x04, upper);
    }
    Record(out, address & 0xFFFF, 0x00, bytes.subspan(at, std::min<size_t>(16, bytes.size() - at)));
  }
  Record(out, 0, 0x01, {});
  return out;
}
