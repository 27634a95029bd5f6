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
  ProgramWriter(uint64_t seed, bool withParallel, bool everyKind = false, bool format2_0 = false)
      : random_(seed), withParallel_(withParallel), everyKind_(everyKind), ld2_(format2_0) {
    // A small pool per program, so contacts often read what coils wrote earlier in the scan.
    const size_t poolSize = 2 + random_.Below(std::size(kBaseNames) - 1);
    for (size_t i = 0; i < poolSize; ++i) names_.push_back(kBaseNames[i]);
  }

  std::string Program() {
    if (ld2_) {
      text_ =
          "Korvane2.0\nTARGET\nCYCLE=" + std::to_string(Cycle()) + "\nIO_LIST\nEND\nEND\nPROGRAM\n";
    } else if (everyKind_) {
      text_ = "Korvane0.1\nCYCLE=" + std::to_string(Cycle()) + "\nEND\nPROGRAM\n";
    } else {
      text_ = "Korvane0.1\nPROGRAM\n";
    }
    const uint64_t rungs = 1 + random_.Below(everyKind_ ? 6 : 4);
    for (uint64_t i = 0; i < rungs; ++i) {
      Line(0, "RUNG");
      Items(1, 1 + random_.Below(6));
      if (random_.Percent(80)) Coil(1);  // as most rungs end
      Line(0, "END");
    }
    if (ld2_) text_ += "END\n";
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

  // The cycle time, chosen once per program.
  int64_t Cycle() {
    if (cycle_ == 0) {
      static constexpr int64_t kCycles[] = {10000, 1000, 250, 3};
      cycle_ = kCycles[random_.Below(std::size(kCycles))];
    }
    return cycle_;
  }

  // A delay of a few cycles, now and then with a remainder, zero or negative; in the 2.0
  // format often written as a time with a unit.
  std::string Delay() {
    int64_t delay = (static_cast<int64_t>(random_.Below(8)) - 1) * Cycle();
    if (random_.Percent(30))
      delay += static_cast<int64_t>(random_.Below(static_cast<uint64_t>(Cycle())));
    if (!ld2_ || delay < 0) return std::to_string(delay);
    const std::string micros = std::to_string(delay);
    switch (random_.Below(4)) {
      case 0: return micros + "us";
      case 1: return delay % 1000 == 0 ? std::to_string(delay / 1000) + "ms" : micros;
      case 2: return delay % 1000 == 0 ? "T#" + std::to_string(delay / 1000) + "ms" : micros;
      default: return micros;
    }
  }

  // The 2.0 format's counters and resets; false when the roll is another kind's.
  bool CounterOrReset(int depth, uint64_t roll) {
    if (!ld2_ || roll >= 14) return false;
    if (roll < 6) {
      const std::string_view kind = roll < 3 ? "CTU " : "CTD ";
      const std::string name(random_.Percent(50) ? "Ca" : "cB");
      Line(depth, std::string(kind) + name + " " +
                      std::to_string(static_cast<int64_t>(random_.Below(5)) - 1));
      counted_.push_back(name);
    } else if (!counted_.empty()) {
      // A reset of a timer or counter met before; the one it names may run later in the scan.
      Line(depth, "RES " + counted_[random_.Below(counted_.size())]);
    } else {
      Leaf(depth, true);
    }
    return true;
  }

  // A variable of the counters, moves and compares, or a number.
  std::string Operand() {
    if (random_.Percent(35)) return std::to_string(static_cast<int64_t>(random_.Below(6)) - 1);
    return Variable();
  }

  std::string Variable() {
    static constexpr std::string_view kVariables[] = {"Ca", "Cb", "Vx", "Vy"};
    return std::string(kVariables[random_.Below(std::size(kVariables))]);
  }

  // The two operands of an arithmetic element; now and then a pair that is an edge case of
  // its own, which two independent draws would rarely give.
  std::string EdgeOperands() {
    static constexpr std::string_view kPairs[] = {
        "-2147483648 -1", "2147483647 1", "-2147483648 1", "65536 65536", "-7 2", "7 -3", "Vx 0"};
    if (random_.Percent(25)) return std::string(kPairs[random_.Below(std::size(kPairs))]);
    return EdgeOperand() + " " + EdgeOperand();
  }

  // An operand of the arithmetic and the compares: a variable, or a number that is often
  // one where 32-bit arithmetic goes wrong (the ends of the range, 0 and -1 as divisors,
  // factors whose product wraps).
  std::string EdgeOperand() {
    static constexpr std::string_view kEdges[] = {
        "0", "1", "-1", "2", "-3", "7", "2147483647", "-2147483648", "65536", "46341", "-7"};
    if (random_.Percent(50)) return Variable();
    return std::string(kEdges[random_.Below(std::size(kEdges))]);
  }

  void EveryKindLeaf(int depth) {
    const uint64_t roll = random_.Below(ld2_ ? 114 : 100);
    if (roll >= 100 && CounterOrReset(depth, roll - 100)) return;
    if (roll < 8) {
      // Every timer has a name of its own: two timers on one count are one timer.
      static constexpr std::string_view kTimers[] = {"TON", "TOF", "RTO", "TP"};
      const std::string_view kind = kTimers[random_.Below(ld2_ ? 4 : 2)];
      const std::string name = "T" + std::to_string(timers_++);
      Line(depth, std::string(kind) + " " + name + " " + Delay());
      counted_.push_back(name);
    } else if (roll < 13) {
      const std::string limit = std::to_string(static_cast<int64_t>(random_.Below(5)) - 1);
      const std::string name(random_.Percent(50) ? "Ca" : "cB");
      Line(depth, "CTC " + name + " " + limit);
      counted_.push_back(name);
    } else if (roll < 16) {
      std::string dest = Operand();
      while (!std::isalpha(static_cast<unsigned char>(dest[0]))) dest = Operand();
      Line(depth, "MOVE " + dest + " " + Operand());
    } else if (roll < 20) {
      Line(depth, "EQU " + Operand() + " " + Operand());
    } else if (roll < 22) {
      Line(depth, ld2_ ? "COMMENT COMMENT a remark" : "COMMENT a remark");
    } else if (ld2_ && roll < 28) {
      static constexpr std::string_view kCompares[] = {"GRT", "GEQ", "LES", "LEQ", "NEQ"};
      const std::string_view kind = kCompares[random_.Below(std::size(kCompares))];
      Line(depth, std::string(kind) + " " + EdgeOperand() + " " + EdgeOperand());
    } else if (ld2_ && roll < 36) {
      static constexpr std::string_view kArithmetic[] = {"ADD", "SUB", "MUL", "DIV", "MOD"};
      const std::string_view kind = kArithmetic[random_.Below(std::size(kArithmetic))];
      Line(depth, std::string(kind) + " " + Variable() + " " + EdgeOperands());
    } else {
      Leaf(depth, true);
    }
  }

  void Leaf(int depth, bool bitsOnly = false) {
    if (everyKind_ && !bitsOnly) return EveryKindLeaf(depth);
    const uint64_t roll = random_.Below(100);
    if (roll < 45) {
      std::string line = "CONTACTS ";
      line.append(Name()).append(Flag(random_.Percent(30), " negated", " normal"));
      Line(depth, line);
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
    std::string line = "COIL ";
    line.append(Name());
    for (int flag = 0; flag < 3; ++flag) line.append(Flag(random_.Percent(25), " True", " False"));
    Line(depth, line);
  }

  // A flag as the format writes it, after its blank.
  std::string_view Flag(bool on, std::string_view ld2On, std::string_view ld2Off) const {
    if (!ld2_) return on ? " 1" : " 0";
    return on ? ld2On : ld2Off;
  }

  // A name from the pool, each letter in a random case: "Rm", "RM" and "rm" are one bit.
  std::string Name() {
    std::string name(names_[random_.Below(names_.size())]);
    for (char& c : name) {
      const auto byte = static_cast<unsigned char>(c);
      if (random_.Percent(30))
        c = static_cast<char>(std::isupper(byte) ? std::tolower(byte) : std::toupper(byte));
    }
    return name;
  }

  SplitMix64 random_;
  bool withParallel_;
  bool everyKind_;
  bool ld2_;
  int64_t cycle_ = 0;
  int timers_ = 0;
  std::vector<std::string> counted_;  // the names of the timers and counters written so far
  std::vector<std::string_view> names_;
  std::string text_;
};

}  // namespace

std::string RandomLadderProgram(uint64_t seed, bool withParallel) {
  return ProgramWriter(seed, withParallel).Program();
}

std::string RandomMachineProgram(uint64_t seed, bool format2_0) {
  return ProgramWriter(seed, true, true, format2_0).Program();
}
