// SipHash-2-4 of byte strings under a 128-bit key, and a keyed hash functor for name tables.
// The default key is secret and random per process, so no program can pick names that collide.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

struct SipKey {
  uint64_t k0 = 0, k1 = 0;

  // The 16 key bytes in the order SipHash reads them (each half little-endian).
  static SipKey FromBytes(const std::array<uint8_t, 16>& bytes);
};

// SipHash-2-4 of `message` under `key`.
uint64_t SipHash24(const SipKey& key, std::string_view message);

// The key of this process: drawn from the operating system on first use, then kept.
const SipKey& ProcessSipKey();

// Hash for unordered containers keyed by names. Transparent, so a table of std::string can be
// searched with a std::string_view (together with std::equal_to<>).
class SeededHash {
 public:
  using is_transparent = void;

  SeededHash() : key_(ProcessSipKey()) {}
  explicit SeededHash(const SipKey& key) : key_(key) {}

  size_t operator()(std::string_view name) const {
    return static_cast<size_t>(SipHash24(key_, name));
  }

 private:
  SipKey key_;
};
