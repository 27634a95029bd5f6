// Writes a 0.1 program whose bit names all collide under the unkeyed hash the bit index once
// used, or a program of ordinary names of the same count and length, to compare their cost.
// Usage: crafted_names crafted|ordinary N > blink.ld   (a summary goes to standard error)
//
// Every name is 16 bytes: 'R', seven base-36 characters, eight characters of A-Z and '_'.
// The old hash read a 16-byte name as two little-endian words w0, w1 and did
//   h1 = F((16K) ^ w0),  h2 = F(h1 ^ w1),  hash = low 32 bits of G(h2)
// with F(x) = xorshift29(x * K) and G(x) = xorshift29(C * (x ^ x >> 32)), all bijections of
// 64-bit words. So the words u = h1 ^ w1 that give one chosen 32-bit hash T can be listed
// backwards from T: u = F⁻¹(G⁻¹(T + any high half)). A name needs w1 = h1(w0) ^ u to be
// letters; asking each byte of w1 to lie in 0x40..0x5F fixes its top three bits, a 24-bit
// condition on h1 and u that a sorted list of 2^20 such u meets for one w0 in sixteen
// (meet in the middle). About three million first words give fifty thousand names.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "splitmix.h"

namespace {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kFinalMultiplier = 0xBF58476D1CE4E5B9ull;
constexpr uint32_t kTarget = 0x5EEDC0DEu;
constexpr size_t kNameSize = 16;

// The old index hash, as it was: every name crafted here is checked against it.
uint32_t OldHash(std::string_view key) {
  uint64_t hash = key.size() * kMultiplier;
  size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, key.data() + i, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  if (i < key.size()) {
    uint64_t word = 0;
    std::memcpy(&word, key.data() + i, key.size() - i);
    hash = (hash ^ word) * kMultiplier;
  }
  hash ^= hash >> 32;
  hash *= kFinalMultiplier;
  return static_cast<uint32_t>(hash ^ (hash >> 29));
}

uint64_t InverseOf(uint64_t odd) {
  uint64_t inverse = odd;  // right in the low 3 bits; each step doubles the right bits
  for (int i = 0; i < 6; ++i) inverse *= 2 - odd * inverse;
  return inverse;
}
uint64_t Xorshift29(uint64_t x) { return x ^ (x >> 29); }
uint64_t UndoXorshift29(uint64_t y) { return y ^ (y >> 29) ^ (y >> 58); }
uint64_t F(uint64_t x) { return Xorshift29(x * kMultiplier); }

// A word u with OldHash == kTarget for any name whose h1 ^ w1 is u; `high` picks which one.
uint64_t WordForTarget(uint64_t high) {
  static const uint64_t finalInverse = InverseOf(kFinalMultiplier);
  static const uint64_t inverse = InverseOf(kMultiplier);
  const uint64_t mixed = UndoXorshift29((high << 32) | kTarget) * finalInverse;
  const uint64_t h2 = mixed ^ (mixed >> 32);
  return UndoXorshift29(h2) * inverse;
}

constexpr uint64_t kTopBits = 0xE0E0E0E0E0E0E0E0ull;
constexpr uint64_t kLetterBlock = 0x4040404040404040ull;  // every byte in 0x40..0x5F

// First word of name number `n`: 'R' and n in base 36, so first words never repeat.
uint64_t FirstWord(uint64_t n) {
  char text[8] = {'R'};
  for (int i = 7; i >= 1; --i, n /= 36) text[i] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36];
  uint64_t word;
  std::memcpy(&word, text, 8);
  return word;
}

std::string NameOf(uint64_t w0, uint64_t w1) {
  std::string name(kNameSize, '\0');
  std::memcpy(name.data(), &w0, 8);
  std::memcpy(name.data() + 8, &w1, 8);
  return name;
}

// True when every byte of the word is a capital letter or '_' (the case key of a name
// keeps those bytes as they are, so the hash sees what the file holds).
bool AllLetters(uint64_t word) {
  for (int i = 0; i < 8; ++i, word >>= 8) {
    const uint8_t c = word & 0xFF;
    if (!((c >= 'A' && c <= 'Z') || c == '_')) return false;
  }
  return true;
}

std::vector<std::string> CraftedNames(size_t count, uint64_t& tries) {
  std::vector<uint64_t> targets(size_t{1} << 20);
  for (size_t i = 0; i < targets.size(); ++i) targets[i] = WordForTarget(i);
  auto byTopBits = [](uint64_t a, uint64_t b) { return (a & kTopBits) < (b & kTopBits); };
  std::sort(targets.begin(), targets.end(), byTopBits);

  std::vector<std::string> names;
  const uint64_t h0 = kNameSize * kMultiplier;
  for (tries = 0; names.size() < count; ++tries) {
    const uint64_t w0 = FirstWord(tries);
    const uint64_t h1 = F(h0 ^ w0);
    const uint64_t wanted = (h1 & kTopBits) ^ kLetterBlock;
    auto [from, to] = std::equal_range(targets.begin(), targets.end(), wanted, byTopBits);
    for (auto it = from; it != to && names.size() < count; ++it) {
      const uint64_t w1 = h1 ^ *it;
      if (AllLetters(w1)) names.push_back(NameOf(w0, w1));
    }
  }
  return names;
}

std::vector<std::string> OrdinaryNames(size_t count) {
  std::vector<std::string> names;
  Rng rng(0x6F7264696E617279ull);
  for (size_t n = 0; n < count; ++n) {
    uint64_t w1 = 0;
    for (int i = 0; i < 8; ++i) {
      w1 |= static_cast<uint64_t>("ABCDEFGHIJKLMNOPQRSTUVWXYZ_"[rng.Below(27)]) << (8 * i);
    }
    names.push_back(NameOf(FirstWord(n), w1));
  }
  return names;
}

// One rung per name: read it with a contact, write it with a coil.
std::string Program(const std::vector<std::string>& names) {
  std::string text =
      "Korvane0.1\r\nMICRO=Atmel AVR ATmega128 64-TQFP\r\nCYCLE=10000\r\nCRYSTAL=16000000\r\n"
      "BAUD=9600\r\nCOMPILED=out.hex\r\n\r\nPROGRAM\r\n";
  for (const std::string& name : names) {
    text += "RUNG\r\n\tCONTACTS " + name + " 0\r\n\tCOIL " + name + " 0 0 0\r\nEND\r\n";
  }
  return text;
}

size_t DistinctHashes(const std::vector<std::string>& names) {
  std::vector<uint32_t> hashes;
  for (const std::string& name : names) hashes.push_back(OldHash(name));
  std::sort(hashes.begin(), hashes.end());
  return static_cast<size_t>(std::unique(hashes.begin(), hashes.end()) - hashes.begin());
}

size_t DistinctNames(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return static_cast<size_t>(std::unique(names.begin(), names.end()) - names.begin());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view kind = argc == 3 ? argv[1] : "";
  char* end = nullptr;
  const unsigned long long count = argc == 3 ? std::strtoull(argv[2], &end, 10) : 0;
  if ((kind != "crafted" && kind != "ordinary") || end == argv[2] || *end != '\0' ||
      count < 1 || count > 1000000) {
    std::fprintf(stderr, "usage: crafted_names crafted|ordinary N   (1 to 1000000)\n");
    return 2;
  }
  uint64_t tries = 0;
  const std::vector<std::string> names =
      kind == "crafted" ? CraftedNames(count, tries) : OrdinaryNames(count);
  const std::string text = Program(names);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout)) {
    std::perror("crafted_names: write");
    return 1;
  }
  std::fprintf(stderr, "%s: names=%zu distinct=%zu length=%zu old_hash_values=%zu", argv[1],
               names.size(), DistinctNames(names), kNameSize, DistinctHashes(names));
  if (kind == "crafted") {
    std::fprintf(stderr, " first_words_tried=%llu", static_cast<unsigned long long>(tries));
  }
  std::fprintf(stderr, " first=%s old_hash(first)=0x%08X bytes=%zu\n", names.front().c_str(),
               OldHash(names.front()), text.size());
  // The comparison means nothing unless the crafted names really all collide.
  if (kind == "crafted" && DistinctHashes(names) != 1) {
    std::fprintf(stderr, "crafted_names: the names do not all collide\n");
    return 1;
  }
  return 0;
}
