#include "text/seeded_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

SipKey CountingKey() {
  std::array<uint8_t, 16> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  return SipKey::FromBytes(bytes);
}

// Message of `length` bytes 00 01 02 ...
std::string CountingMessage(size_t length) {
  std::string message;
  for (size_t i = 0; i < length; ++i) message.push_back(static_cast<char>(i));
  return message;
}

// The published SipHash-2-4 test vectors: key 00..0f, message 00..(n-1), the output read as
// a little-endian 64-bit number. Lengths 0 to 16 pass through every size of the final partial
// block, one whole block, and a whole block followed by an empty last one.
TEST(SipHash24, MatchesThePublishedVectors) {
  const uint64_t expected[] = {
      0x726fdb47dd0e0e31ull, 0x74f839c593dc67fdull, 0x0d6c8009d9a94f5aull,
      0x85676696d7fb7e2dull, 0xcf2794e0277187b7ull, 0x18765564cd99a68dull,
      0xcbc9466e58fee3ceull, 0xab0200f58b01d137ull, 0x93f5f5799a932462ull,
      0x9e0082df0ba9e4b0ull, 0x7a5dbbc594ddb9f3ull, 0xf4b32f46226bada7ull,
      0x751e8fbc860ee5fbull, 0x14ea5627c0843d90ull, 0xf723ca908e7af2eeull,
      0xa129ca6149be45e5ull, 0x3f2acc7f57c29bdbull,
  };
  const SipKey key = CountingKey();
  for (size_t length = 0; length < std::size(expected); ++length) {
    EXPECT_EQ(SipHash24(key, CountingMessage(length)), expected[length]) << "length " << length;
  }
  // The last vector of the table: seven whole blocks and a partial one.
  EXPECT_EQ(SipHash24(key, CountingMessage(63)), 0x958a324ceb064572ull);
}

TEST(SipHash24, KeyHalvesAreReadLittleEndian) {
  const SipKey key = CountingKey();
  EXPECT_EQ(key.k0, 0x0706050403020100ull);
  EXPECT_EQ(key.k1, 0x0f0e0d0c0b0a0908ull);
}

std::vector<std::string> SampleNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i) names.push_back("Rmotor" + std::to_string(i));
  return names;
}

// The bucket count of a table holding `names` under `hash`, then the bucket of every name.
std::vector<size_t> BucketsOf(const std::vector<std::string>& names, const SeededHash& hash) {
  std::unordered_map<std::string, int, SeededHash> table(names.size(), hash);
  for (const std::string& name : names) table.emplace(name, 0);
  std::vector<size_t> buckets{table.bucket_count()};
  for (const std::string& name : names) buckets.push_back(table.bucket(name));
  return buckets;
}

TEST(SeededHash, DifferentKeysPlaceTheSameNamesInDifferentBuckets) {
  const std::vector<std::string> names = SampleNames();
  const std::vector<size_t> first = BucketsOf(names, SeededHash(SipKey{1, 2}));
  const std::vector<size_t> second = BucketsOf(names, SeededHash(SipKey{1, 3}));
  const std::vector<size_t> again = BucketsOf(names, SeededHash(SipKey{1, 2}));
  ASSERT_EQ(first[0], second[0]) << "both tables must have as many buckets";
  EXPECT_EQ(first, again);
  ASSERT_NE(first, second);
  // Not just a few names moved: under an unrelated key almost every name lands elsewhere.
  size_t moved = 0;
  for (size_t i = 1; i <= names.size(); ++i) moved += first[i] != second[i];
  EXPECT_GT(moved, names.size() * 9 / 10);
}

TEST(SeededHash, DefaultKeyIsSharedInTheProcessAndNotAFixedOne) {
  const SeededHash a, b;
  const SeededHash zero(SipKey{0, 0}), counting(CountingKey());
  int sameAsFixed = 0;
  for (const std::string& name : SampleNames()) {
    ASSERT_EQ(a(name), b(name)) << name;
    sameAsFixed += a(name) == zero(name) || a(name) == counting(name);
  }
  EXPECT_EQ(sameAsFixed, 0);
}

TEST(SeededHash, TableOfStringsIsSearchedWithStringViews) {
  std::unordered_map<std::string, int, SeededHash, std::equal_to<>> table;
  table.emplace("Xstart", 1);
  table.emplace("Ylamp", 2);
  const std::string_view wanted = std::string_view("Ylamp Xstart").substr(0, 5);
  const auto found = table.find(wanted);
  ASSERT_NE(found, table.end());
  EXPECT_EQ(found->second, 2);
  EXPECT_EQ(table.find(std::string_view("Ylam")), table.end());
}

}  // namespace
