// Writes a deterministic 0.1 program of about N short lines (some 13 bytes a line) to standard
// output: rungs of contacts and coils on 4-to-8-letter names, a one-shot every few rungs.
// Usage: gen_short_program N > blink.ld   (a summary of what was written goes to standard error)
//
// Where the other generator stresses nesting and element variety, this one stresses the cost
// per line and per name: tens of thousands of distinct names, each looked up again and again.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "splitmix.h"

namespace {

struct Counts {
  uint64_t lines = 0, rungs = 0, contacts = 0, coils = 0, osr = 0, osf = 0;
};

class ShortProgram {
 public:
  explicit ShortProgram(uint64_t targetLines) : target_(targetLines), rng_(0x73686F7274ull) {
    const uint64_t pool = std::clamp<uint64_t>(targetLines / 10, 1000, 40000);
    MakeNames(static_cast<uint32_t>(pool));
    out_.reserve(targetLines * 14 + 1024);
  }

  void Generate() {
    for (const char* line : {"Korvane0.1", "MICRO=Atmel AVR ATmega128 64-TQFP", "CYCLE=10000",
                             "CRYSTAL=16000000", "BAUD=9600", "COMPILED=out.hex", "PROGRAM"}) {
      Line(line);
    }
    while (counts_.lines < target_) Rung();
  }

  const std::string& text() const { return out_; }
  const Counts& counts() const { return counts_; }
  size_t names() const { return names_.size(); }

 private:
  // Capitalised names of 4 to 8 letters, all different (also in their case keys).
  void MakeNames(uint32_t count) {
    std::unordered_set<std::string> seen;
    while (names_.size() < count) {
      std::string name(1, "RMKBSPLQ"[rng_.Below(8)]);
      for (uint32_t i = rng_.Between(3, 7); i > 0; --i) name += static_cast<char>('a' + rng_.Below(26));
      if (seen.insert(name).second) names_.push_back(std::move(name));
    }
  }

  void Line(const std::string& text) {
    out_ += text;
    out_ += "\r\n";
    ++counts_.lines;
  }

  // Contacts mostly read a name written a little before; now and then any name at all.
  const std::string& ContactName() {
    const uint32_t n = static_cast<uint32_t>(names_.size());
    if (nextCoil_ > 0 && rng_.Percent(80)) {
      const uint32_t back = rng_.Below(std::min<uint32_t>(nextCoil_, 200));
      return names_[(nextCoil_ - 1 - back) % n];
    }
    return names_[rng_.Below(n)];
  }

  void Rung() {
    Line("RUNG");
    ++counts_.rungs;
    for (uint32_t i = rng_.Between(1, 3); i > 0; --i) {
      Line("CONTACTS " + ContactName() + (rng_.Percent(25) ? " 1" : " 0"));
      ++counts_.contacts;
    }
    if (rng_.Below(3) == 0) {
      const bool rising = rng_.Percent(60);
      Line(rising ? "OSR" : "OSF");
      ++(rising ? counts_.osr : counts_.osf);
    }
    // Coils walk the names in turn, so every name gets written.
    const std::string& name = names_[nextCoil_++ % names_.size()];
    Line("COIL " + name + (rng_.Percent(85) ? " 0 0 0" : rng_.Percent(50) ? " 0 1 0" : " 0 0 1"));
    ++counts_.coils;
    Line("END");
  }

  uint64_t target_;
  Rng rng_;
  std::vector<std::string> names_;
  uint32_t nextCoil_ = 0;
  std::string out_;
  Counts counts_;
};

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long long lines = argc == 2 ? std::strtoull(argv[1], &end, 10) : 0;
  if (argc != 2 || end == argv[1] || *end != '\0' || lines < 10 || lines > 100000000ull) {
    std::fprintf(stderr, "usage: gen_short_program LINES   (10 to 100000000)\n");
    return 2;
  }
  ShortProgram program(lines);
  program.Generate();
  const std::string& text = program.text();
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout)) {
    std::perror("gen_short_program: write");
    return 1;
  }
  const Counts& c = program.counts();
  std::fprintf(stderr,
               "genshort: lines=%llu bytes=%zu bytes_per_line=%.1f rungs=%llu distinct_names=%zu "
               "contacts=%llu coils=%llu osr=%llu osf=%llu\n",
               (unsigned long long)c.lines, text.size(), double(text.size()) / double(c.lines),
               (unsigned long long)c.rungs, program.names(), (unsigned long long)c.contacts,
               (unsigned long long)c.coils, (unsigned long long)c.osr, (unsigned long long)c.osf);
  return 0;
}
