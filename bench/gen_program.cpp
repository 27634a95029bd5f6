// Writes a deterministic 0.1 ladder program of about N lines to standard output, for timing.
// Usage: korvane-genprog N > blink.ld   (a summary of what was written goes to standard error)
//
// The program stresses what grows with its size: the number of distinct bit names (some
// non-ASCII, some spelt in other letter cases), one-shot and counter bits whose numbered
// suffixes climb, labels of timers and compares, and deeply nested sub-circuits. Every line
// is well formed, so the whole file loads. The same N always gives the same bytes: the
// generator uses its own integer PRNG, no library distribution, and never draws twice within
// one expression (the order of such draws would be up to the compiler).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "splitmix.h"

namespace {

// A word used inside names, in the three spellings the program mixes. Non-ASCII words carry
// their case forms as written, since a byte-wise upper-casing would not reach them.
struct Word {
  std::string_view usual, upper, lower;
};

constexpr Word kAsciiWords[] = {
    {"Motor", "MOTOR", "motor"},     {"Valve", "VALVE", "valve"},
    {"Pump", "PUMP", "pump"},        {"Lamp", "LAMP", "lamp"},
    {"Door", "DOOR", "door"},        {"Level", "LEVEL", "level"},
    {"Fault", "FAULT", "fault"},     {"Alarm", "ALARM", "alarm"},
    {"Ready", "READY", "ready"},     {"Busy", "BUSY", "busy"},
    {"Belt", "BELT", "belt"},        {"Fan", "FAN", "fan"},
    {"Heater", "HEATER", "heater"},  {"Press", "PRESS", "press"},
    {"Gate", "GATE", "gate"},        {"Latch", "LATCH", "latch"},
    {"Step", "STEP", "step"},        {"Stop", "STOP", "stop"},
    {"Start", "START", "start"},     {"Jog", "JOG", "jog"},
    {"Clamp", "CLAMP", "clamp"},     {"Sensor", "SENSOR", "sensor"},
    {"Mixer", "MIXER", "mixer"},     {"Feeder", "FEEDER", "feeder"},
};

constexpr Word kWideWords[] = {
    {"Ventilé", "VENTILÉ", "ventilé"},     {"Überlauf", "ÜBERLAUF", "überlauf"},
    {"Förder", "FÖRDER", "förder"},        {"Tür", "TÜR", "tür"},
    {"Насос", "НАСОС", "насос"},           {"Σήμα", "ΣΉΜΑ", "σήμα"},
    {"Señal", "SEÑAL", "señal"},           {"Kühlung", "KÜHLUNG", "kühlung"},
};

// Pins of the ATmega128 64-TQFP package that map to a port bit, plus two that do not.
constexpr int kPins[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                         25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
                         43, 44, 45, 46, 47, 48, 49, 50, 51, 54, 55, 56, 57, 58, 59, 60, 61, 1, 64};

constexpr std::string_view kCommentTexts[] = {
    "start the conveyor when the guard is closed",
    "latch  the fault  until reset",
    "Überwachung der Pumpe: Trockenlauf",
    "température haute -> arrêt ventilateur",
    "count parts per batch; batch size 12",
    "emergency stop chain, do not bypass",
    "таймер задержки включения",
    "step 4 of 9:  wait for clamp",
    "TODO check the timing with the 10 ms cycle",
    "mix 30 s, then drain",
};

// Shared counter names: many counters use each one, so their one-shot bits climb $Name_0, _1...
constexpr std::string_view kSharedCounters[] = {"Ccount", "Cparts", "Cbatch", "Ccycles",
                                                "Cstück", "CCOUNT"};

enum class Spelling { Usual, Upper, Lower };

struct Counts {
  uint64_t lines = 0, rungs = 0, contacts = 0, coils = 0, osr = 0, osf = 0, ctc = 0, ton = 0,
           tof = 0, move = 0, equ = 0, comments = 0, blocks = 0, maxNesting = 0, ioEntries = 0;
};

class ProgramGenerator {
 public:
  explicit ProgramGenerator(uint64_t targetLines)
      : target_(targetLines),
        rng_(0x4B6F7276616E6531ull),
        signalPool_(PoolSize(targetLines / 12, 2000)),
        timerPool_(PoolSize(targetLines / 60, 200)),
        varPool_(PoolSize(targetLines / 80, 200)),
        ioCount_(IoCount(targetLines)),
        signalUsed_(signalPool_, false) {
    out_.reserve(targetLines * 28 + 4096);
  }

  void Generate() {
    Header();
    IoList();
    Line(0, "PROGRAM");
    Blank();
    do Rung();
    while (counts_.lines < target_);
  }

  const std::string& text() const { return out_; }
  const Counts& counts() const { return counts_; }
  uint64_t DistinctSignals() const {
    uint64_t n = 0;
    for (bool used : signalUsed_) n += used;
    return n;
  }

 private:
  static uint32_t PoolSize(uint64_t scaled, uint32_t least) {
    return static_cast<uint32_t>(std::max<uint64_t>(least, scaled));
  }
  // A few hundred entries for large programs, fewer for small ones; at least one of each kind.
  static uint32_t IoCount(uint64_t lines) {
    uint64_t wanted = std::max<uint64_t>(std::min<uint64_t>(60, lines / 10), lines / 500);
    return static_cast<uint32_t>(std::clamp<uint64_t>(wanted, 3, 400));
  }

  // ---- output ----
  void Line(uint64_t indent, std::string_view text) {
    out_.append(indent, '\t');
    out_.append(text);
    out_.append("\r\n");
    ++counts_.lines;
  }
  void Blank() {
    out_.append("\r\n");
    ++counts_.lines;
  }

  // ---- names ----
  Spelling PickSpelling() {
    uint32_t r = rng_.Below(100);
    return r < 4 ? Spelling::Upper : r < 8 ? Spelling::Lower : Spelling::Usual;
  }
  static std::string_view Spell(const Word& w, Spelling s) {
    return s == Spelling::Upper ? w.upper : s == Spelling::Lower ? w.lower : w.usual;
  }
  // Every index has one name; only its letter case varies between uses. About one index in
  // twenty-nine gets a non-ASCII word.
  static const Word& WordFor(uint32_t index) {
    constexpr size_t kAscii = std::size(kAsciiWords), kWide = std::size(kWideWords);
    if (index % 29 == 7) return kWideWords[(index / 29) % kWide];
    return kAsciiWords[(index * 7 + index / kAscii) % kAscii];
  }
  std::string SignalName(uint32_t index) {
    signalUsed_[index] = true;
    std::string name = "R";
    name += Spell(WordFor(index), PickSpelling());
    name += std::to_string(index);
    return name;
  }
  // I/O names: X inputs, Y outputs, R relays, in turn; index k of the list.
  static char IoKind(uint32_t k) { return "XYR"[k % 3]; }
  std::string IoName(uint32_t k, Spelling s) {
    std::string name(1, IoKind(k));
    name += Spell(WordFor(k * 13 + 1), s);
    name += "_io";
    name += std::to_string(k);
    return name;
  }
  std::string IoNameOfKind(char kind) {
    uint32_t k = rng_.Below(ioCount_ / 3) * 3 + (kind == 'X' ? 0 : kind == 'Y' ? 1 : 2);
    return IoName(k, PickSpelling());
  }
  // Coils mostly define the next unused name, so distinct names grow with the program;
  // contacts mostly read names defined not long before, sometimes any name at all.
  std::string CoilName() {
    if (rng_.Percent(8)) return IoNameOfKind('Y');
    if (rng_.Percent(80)) return SignalName(nextSignal_++ % signalPool_);
    return SignalName(rng_.Below(signalPool_));
  }
  std::string ContactName() {
    uint32_t r = rng_.Below(100);
    if (r < 12) return IoNameOfKind('X');
    if (r < 15) return IoNameOfKind('R');
    if (r < 70 && nextSignal_ > 0) {
      uint32_t window = std::min<uint32_t>(nextSignal_, 400);
      return SignalName((nextSignal_ - 1 - rng_.Below(window)) % signalPool_);
    }
    return SignalName(rng_.Below(signalPool_));
  }
  // Timer and variable names: a letter, a word and a number from a smaller pool.
  std::string PooledName(char letter, uint32_t words, uint32_t pool) {
    std::string name(1, letter);
    name += WordFor(rng_.Below(words)).usual;
    name += std::to_string(rng_.Below(pool));
    return name;
  }
  std::string TimerName() { return PooledName('T', 97, timerPool_); }
  std::string VarName() { return PooledName('V', 53, varPool_); }
  std::string CounterName() {
    if (rng_.Percent(70)) {
      return std::string(kSharedCounters[rng_.Below(std::size(kSharedCounters))]);
    }
    return "Cn" + std::to_string(rng_.Below(varPool_));
  }
  std::string Operand() {
    if (rng_.Percent(40)) return std::to_string(static_cast<int32_t>(rng_.Below(2001)) - 1000);
    return rng_.Percent(50) ? VarName() : CounterName();
  }

  // ---- target section ----
  void Header() {
    Line(0, "Korvane0.1");
    Line(0, "MICRO=Atmel AVR ATmega128 64-TQFP");
    Line(0, "CYCLE=10000");
    Line(0, "CRYSTAL=16000000");
    Line(0, "BAUD=9600");
    Line(0, "COMPILED=out.hex");
    Blank();
  }
  void IoList() {
    Line(0, "IO LIST");
    for (uint32_t k = 0; k < ioCount_; ++k) {
      int pin = kPins[k % std::size(kPins)];
      Line(1, IoName(k, Spelling::Usual) + " at " + std::to_string(pin));
      ++counts_.ioEntries;
    }
    Line(0, "END");
  }

  // ---- elements ----
  void Contact(uint64_t d) {
    std::string name = ContactName();
    Line(d, "CONTACTS " + name + (rng_.Percent(25) ? " 1" : " 0"));
    ++counts_.contacts;
  }
  void Coil(uint64_t d) {
    uint32_t r = rng_.Below(100);
    const char* flags = r < 70 ? " 0 0 0" : r < 80 ? " 1 0 0" : r < 90 ? " 0 1 0" : " 0 0 1";
    Line(d, "COIL " + CoilName() + flags);
    ++counts_.coils;
  }
  void Timer(uint64_t d) {
    bool on = rng_.Percent(55);
    // Mostly whole cycles of 10 ms, now and then a delay that is not.
    uint32_t delay = rng_.Percent(90) ? rng_.Between(1, 600) * 10000 : rng_.Between(1, 9999999);
    Line(d, std::string(on ? "TON " : "TOF ") + TimerName() + " " + std::to_string(delay));
    ++(on ? counts_.ton : counts_.tof);
  }
  void Counter(uint64_t d) {
    std::string name = CounterName();
    Line(d, "CTC " + name + " " + std::to_string(rng_.Between(1, 5000)));
    ++counts_.ctc;
  }
  void OneShot(uint64_t d) {
    bool rising = rng_.Percent(55);
    Line(d, rising ? "OSR" : "OSF");
    ++(rising ? counts_.osr : counts_.osf);
  }
  void Move(uint64_t d) {
    std::string dest = VarName();
    Line(d, "MOVE " + dest + " " + Operand());
    ++counts_.move;
  }
  void Equ(uint64_t d) {
    std::string op1 = Operand();
    Line(d, "EQU " + op1 + " " + Operand());
    ++counts_.equ;
  }
  void Comment(uint64_t d) {
    Line(d, "COMMENT " + std::string(kCommentTexts[rng_.Below(std::size(kCommentTexts))]));
    ++counts_.comments;
  }

  // One leaf line; the mix roughly follows hand-written programs, contacts first.
  void Leaf(uint64_t d) {
    uint32_t r = rng_.Below(100);
    if (r < 40) return Contact(d);
    if (r < 58) return Coil(d);
    if (r < 66) return OneShot(d);
    if (r < 74) return Timer(d);
    if (r < 79) return Counter(d);
    if (r < 84) return Move(d);
    if (r < 89) return Equ(d);
    if (r < 93) return Comment(d);
    if (r < 95) return Line(d, "SHORT");
    if (r < 96) return Line(d, "OPEN");
    Blank();
  }

  // ---- sub-circuits ----
  void OpenBlock(uint64_t d, bool parallel, uint64_t nesting) {
    Line(d, parallel ? "PARALLEL" : "SERIES");
    ++counts_.blocks;
    if (nesting > counts_.maxNesting) counts_.maxNesting = nesting;
  }
  // A block of `items` entries, some of them nested blocks (fewer the deeper we are).
  void RandomItems(uint64_t d, uint64_t nesting, uint32_t items) {
    for (uint32_t i = 0; i < items; ++i) {
      if (nesting < 6 && rng_.Percent(nesting == 0 ? 18 : 12)) {
        bool parallel = rng_.Percent(60);
        OpenBlock(d, parallel, nesting + 1);
        RandomItems(d + 1, nesting + 1, rng_.Between(parallel ? 2 : 1, 4));
        Line(d, "END");
      } else {
        Leaf(d);
      }
    }
  }
  // A spine of alternating series and parallel blocks down to `deepest`, with a few
  // elements beside each level, the way hand-made interlock chains look.
  void DeepChain(uint64_t d, uint64_t nesting, uint64_t deepest) {
    bool parallel = nesting % 2 == 1;
    OpenBlock(d, parallel, nesting);
    Contact(d + 1);
    if (nesting < deepest) DeepChain(d + 1, nesting + 1, deepest);
    if (parallel || rng_.Percent(50)) Leaf(d + 1);
    Line(d, "END");
  }

  // ---- rungs ----
  void SimpleRung() {
    for (uint32_t i = rng_.Between(1, 3); i > 0; --i) Contact(1);
    if (rng_.Percent(20)) OneShot(1);
    for (uint32_t i = rng_.Between(1, 2); i > 0; --i) Coil(1);
  }
  void BranchRung() {
    Contact(1);
    OpenBlock(1, true, 1);
    for (uint32_t b = rng_.Between(2, 4); b > 0; --b) {
      OpenBlock(2, false, 2);
      for (uint32_t i = rng_.Between(1, 3); i > 0; --i) Contact(3);
      Line(2, "END");
    }
    Line(1, "END");
    Coil(1);
  }
  void TimerRung() {
    Contact(1);
    Timer(1);
    Coil(1);
  }
  void CounterRung() {
    Contact(1);
    OneShot(1);
    Counter(1);
    if (rng_.Percent(50)) Equ(1);
    Coil(1);
  }
  void MoveRung() {
    Contact(1);
    Equ(1);
    Move(1);
    Coil(1);
  }
  void DeepRung() {
    Contact(1);
    DeepChain(1, 1, rng_.Between(8, 20));
    Coil(1);
  }
  void MixedRung() {
    bool large = rng_.Percent(5);
    RandomItems(1, 0, large ? rng_.Between(40, 250) : rng_.Between(3, 12));
  }

  void Rung() {
    Line(0, "RUNG");
    ++counts_.rungs;
    if (rng_.Percent(6)) Comment(1);
    uint32_t r = rng_.Below(100);
    if (r < 35) SimpleRung();
    else if (r < 50) BranchRung();
    else if (r < 60) TimerRung();
    else if (r < 70) CounterRung();
    else if (r < 76) MoveRung();
    else if (r < 79) DeepRung();
    else MixedRung();
    Line(0, "END");
    if (rng_.Percent(40)) Blank();
  }

  uint64_t target_;
  Rng rng_;
  uint32_t signalPool_, timerPool_, varPool_, ioCount_;
  uint32_t nextSignal_ = 0;
  std::vector<bool> signalUsed_;
  std::string out_;
  Counts counts_;
};

bool WriteAll(const std::string& text) {
  size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
  return written == text.size() && std::fflush(stdout) == 0;
}

void PrintSummary(const ProgramGenerator& g) {
  const Counts& c = g.counts();
  std::fprintf(stderr,
               "genprog: lines=%llu bytes=%zu rungs=%llu io=%llu distinct_signals=%llu "
               "contacts=%llu coils=%llu osr=%llu osf=%llu ctc=%llu ton=%llu tof=%llu "
               "move=%llu equ=%llu comments=%llu blocks=%llu max_nesting=%llu\n",
               (unsigned long long)c.lines, g.text().size(), (unsigned long long)c.rungs,
               (unsigned long long)c.ioEntries, (unsigned long long)g.DistinctSignals(),
               (unsigned long long)c.contacts, (unsigned long long)c.coils,
               (unsigned long long)c.osr, (unsigned long long)c.osf, (unsigned long long)c.ctc,
               (unsigned long long)c.ton, (unsigned long long)c.tof, (unsigned long long)c.move,
               (unsigned long long)c.equ, (unsigned long long)c.comments,
               (unsigned long long)c.blocks, (unsigned long long)c.maxNesting);
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  unsigned long long lines = argc == 2 ? std::strtoull(argv[1], &end, 10) : 0;
  if (argc != 2 || end == argv[1] || *end != '\0' || lines < 10 || lines > 100000000ull) {
    std::fprintf(stderr, "usage: %s LINES   (10 to 100000000; program goes to standard output)\n",
                 argc > 0 ? argv[0] : "korvane-genprog");
    return 2;
  }
  ProgramGenerator generator(lines);
  generator.Generate();
  if (!WriteAll(generator.text())) {
    std::perror("korvane-genprog: write");
    return 1;
  }
  PrintSummary(generator);
  return 0;
}
