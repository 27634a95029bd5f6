// The arena hands out memory in order and gives it all back at once; once cleared it starts
// afresh, from a small region again, and what it hands out then is whole.
#include "text/arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Texts of growing sizes, past the heap region into several mapped ones.
std::vector<std::string> Texts(char fill) {
  std::vector<std::string> texts;
  for (size_t size = 1; size <= (size_t{3} << 20); size = size * 3 + 1) {
    texts.push_back(std::string(size, static_cast<char>(fill + texts.size() % 20)));
  }
  return texts;
}

void KeepAndCheck(Arena& arena, char fill) {
  const std::vector<std::string> texts = Texts(fill);
  std::vector<std::string_view> kept;
  for (const std::string& text : texts) kept.push_back(arena.Keep(text));
  for (int i = 0; i < 10000; ++i) {
    auto* word = static_cast<uint64_t*>(arena.Allocate(sizeof(uint64_t)));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(word) % Arena::kAlign, 0u);
    *word = static_cast<uint64_t>(i);
  }
  for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(kept[i], texts[i]) << "text " << i;
}

TEST(Arena, ClearedArenaHandsOutWholeMemoryAgain) {
  Arena arena;
  KeepAndCheck(arena, 'a');
  arena.Clear();
  KeepAndCheck(arena, 'A');
  arena.Clear();
  arena.Clear();  // twice in a row, and on an empty arena
  KeepAndCheck(arena, '0');
}

}  // namespace
