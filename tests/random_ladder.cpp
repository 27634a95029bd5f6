#include "random_ladder.h"

#include <cctype>
#include <string_view>
#include <vector>

uint64_t SplitMix64::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

namespace {

constexpr int kMaxDepth = 4;
constexpr std::string_view kBaseNames[] = {"Xa", "Xb", "Rm", "Rn", "Yq", "Ylamp", "Flag"};

class ProgramWriter {
 public:
  ProgramWriter(uint64_t seed, bool withParallel) : random_(seed), withParallel_(withParallel) {
    // A small pool per program, so contacts often read what coils wrote earlier in the scan.
    const size_t poolSize = 2 + random_.Below(std::size(kBaseNames) - 1);
    for (size_t i = 0; i < poolSize; ++i) names_.push_back(kBaseNames[i]);
  }

  std::string Program() {
    text_ = "Korvane0.1\nPROGRAM\n";
    const uint64_t rungs = 1 + random_.Below(4);
    for (uint64_t i = 0; i < rungs; ++i) {
      Line(0, "RUNG");
      Items(1, 1 + random_.Below(6));
      if (random_.Percent(80)) Coil(1);  // as most rungs end
      Line(0, "END");
    }
    return text_;
  }

 private:
  void Line(int depth, std::string_view text) {
    text_.append(static_cast<size_t>(depth) * 4, ' ').append(text).push_back('\n');
  }

  void Items(int depth, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) Item(depth);
  }

  void Item(int depth) {
    const uint64_t roll = random_.Below(100);
    if (depth < kMaxDepth && roll < 10) {
      Block(depth, "SERIES", random_.Below(5));
    } else if (depth < kMaxDepth && withParallel_ && roll < 25) {
      // Now and then a block without branches.
      Block(depth, "PARALLEL", random_.Percent(3) ? 0 : 1 + random_.Below(4));
    } else {
      Leaf(depth);
    }
  }

  void Block(int depth, std::string_view marker, uint64_t children) {
    Line(depth, marker);
    Items(depth + 1, children);
    Line(depth, "END");
  }

  void Leaf(int depth) {
    const uint64_t roll = random_.Below(100);
    if (roll < 45) {
      Line(depth, "CONTACTS " + Name() + (random_.Percent(30) ? " 1" : " 0"));
    } else if (roll < 75) {
      Coil(depth);
    } else if (roll < 79) {
      Line(depth, "OPEN");
    } else if (roll < 84) {
      Line(depth, "SHORT");
    } else if (roll < 92) {
      Line(depth, "OSR");
    } else {
      Line(depth, "OSF");
    }
  }

  void Coil(int depth) {
    // Any mix of the three flags: negated wins over set-only, set-only over reset-only.
    std::string line = "COIL " + Name();
    for (int flag = 0; flag < 3; ++flag) line += random_.Percent(25) ? " 1" : " 0";
    Line(depth, line);
  }

  // A name from the pool, each letter in a random case: "Rm", "RM" and "rm" are one bit.
  std::string Name() {
    std::string name(names_[random_.Below(names_.size())]);
    for (char& c : name) {
      const auto byte = static_cast<unsigned char>(c);
      if (random_.Percent(30)) c = static_cast<char>(std::isupper(byte) ? std::tolower(byte) : std::toupper(byte));
    }
    return name;
  }

  SplitMix64 random_;
  bool withParallel_;
  std::vector<std::string_view> names_;
  std::string text_;
};

}  // namespace

std::string RandomLadderProgram(uint64_t seed, bool withParallel) {
  return ProgramWriter(seed, withParallel).Program();
}
