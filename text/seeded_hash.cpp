#include "text/seeded_hash.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <ctime>

namespace {

// Byte-wise little-endian load, so the hash is the same on every host.
uint64_t LoadLittle(const unsigned char* p, size_t n) {
  uint64_t word = 0;
  for (size_t i = 0; i < n; ++i) word |= static_cast<uint64_t>(p[i]) << (8 * i);
  return word;
}

struct SipState {
  uint64_t v0, v1, v2, v3;

  void Round() {
    v0 += v1; v1 = std::rotl(v1, 13); v1 ^= v0; v0 = std::rotl(v0, 32);
    v2 += v3; v3 = std::rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = std::rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = std::rotl(v1, 17); v1 ^= v2; v2 = std::rotl(v2, 32);
  }
  void Absorb(uint64_t m) {
    v3 ^= m;
    Round();
    Round();
    v0 ^= m;
  }
};

bool FillFromGetrandom(unsigned char* out, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = getrandom(out + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

bool FillFromUrandom(unsigned char* out, size_t size) {
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, out + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  return got == size;
}

// Only when the system gives no randomness at all (no getrandom, no /dev/urandom, e.g. in a
// tight sandbox): the clock, the process id and where the stack and code were mapped. Weaker
// than a real draw, but still unknown in advance, which a fixed key would not be.
SipKey KeyFromCircumstances() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  timespec mono{};
  clock_gettime(CLOCK_MONOTONIC, &mono);
  int onStack = 0;
  const SipKey mixer{static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 20),
                     static_cast<uint64_t>(mono.tv_nsec) ^ static_cast<uint64_t>(getpid())};
  const uint64_t places[2] = {reinterpret_cast<uintptr_t>(&onStack),
                              reinterpret_cast<uintptr_t>(&KeyFromCircumstances)};
  const std::string_view bytes(reinterpret_cast<const char*>(places), sizeof places);
  return SipKey{SipHash24(mixer, bytes), SipHash24(SipKey{mixer.k1, mixer.k0}, bytes)};
}

SipKey DrawKey() {
  std::array<uint8_t, 16> bytes{};
  if (FillFromGetrandom(bytes.data(), bytes.size()) ||
      FillFromUrandom(bytes.data(), bytes.size())) {
    return SipKey::FromBytes(bytes);
  }
  return KeyFromCircumstances();
}

}  // namespace

SipKey SipKey::FromBytes(const std::array<uint8_t, 16>& bytes) {
  return SipKey{LoadLittle(bytes.data(), 8), LoadLittle(bytes.data() + 8, 8)};
}

uint64_t SipHash24(const SipKey& key, std::string_view message) {
  SipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
             key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
  const auto* p = reinterpret_cast<const unsigned char*>(message.data());
  const size_t whole = message.size() / 8 * 8;
  for (size_t i = 0; i < whole; i += 8) s.Absorb(LoadLittle(p + i, 8));
  // The last block carries the length's low byte on top of the remaining bytes.
  s.Absorb(LoadLittle(p + whole, message.size() - whole) |
           (static_cast<uint64_t>(message.size()) << 56));
  s.v2 ^= 0xff;
  for (int i = 0; i < 4; ++i) s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

const SipKey& ProcessSipKey() {
  static const SipKey key = DrawKey();
  return key;
}
