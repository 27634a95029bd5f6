// The symbol table's names held while a part of a file is read: when they are resolved, in
// which order, and what a part that fails leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/symbols.h"

namespace {

TEST(SymbolTable, NamesAreResolvedAtOnceWhenNothingHoldsThem) {
  SymbolTable names;
  Symbol* into = nullptr;
  names.InternInto("Lamp", into);
  ASSERT_NE(into, nullptr);
  EXPECT_EQ(into, &names.Intern("LAMP"));
  EXPECT_EQ(into->Spelling(), "Lamp");
}

TEST(SymbolTable, HeldNamesAreResolvedInTheOrderRead) {
  SymbolTable names;
  Symbol* first = nullptr;
  Symbol* second = nullptr;
  Symbol* third = nullptr;
  {
    SymbolTable::HeldNames held(names);
    names.InternInto("motor", first);
    names.InternInto("Pump", second);
    // A name looked up at once resolves the held ones before it, so the first spelling read
    // stays the symbol's spelling.
    Symbol& motor = names.Intern("MOTOR");
    EXPECT_EQ(first, &motor);
    EXPECT_EQ(motor.Spelling(), "motor");
    names.InternInto("pump", third);
    EXPECT_EQ(third, nullptr);
    held.Settle();
  }
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second, third);
  EXPECT_EQ(second->Spelling(), "Pump");
}

TEST(SymbolTable, ManyHeldNamesAreResolvedAFewAtATime) {
  SymbolTable names;
  constexpr int kNames = 100;
  std::vector<std::string> spelled;
  for (int i = 0; i < kNames; ++i) spelled.push_back("Bit" + std::to_string(i % 40));
  std::vector<Symbol*> into(kNames, nullptr);
  {
    SymbolTable::HeldNames held(names);
    for (int i = 0; i < kNames; ++i) names.InternInto(spelled[i], into[i]);
    // All but the last few are resolved before the part ends.
    EXPECT_NE(into[kNames / 2], nullptr);
    held.Settle();
  }
  for (int i = 0; i < kNames; ++i) {
    ASSERT_NE(into[i], nullptr) << i;
    EXPECT_EQ(into[i], into[i % 40]) << i;
    EXPECT_EQ(into[i], names.Find(spelled[i])) << i;
  }
}

TEST(SymbolTable, APartThatEndsWithoutSettlingDropsItsNames) {
  SymbolTable names;
  Symbol* dropped = nullptr;
  {
    SymbolTable::HeldNames held(names);
    names.InternInto("Lost", dropped);
  }
  EXPECT_EQ(dropped, nullptr);
  EXPECT_EQ(names.Find("Lost"), nullptr);
  // The table goes on as before.
  Symbol* kept = nullptr;
  names.InternInto("Kept", kept);
  EXPECT_EQ(kept, names.Find("KEPT"));
}

}  // namespace
