// Generators of odd but valid programs for the round-trip tests: 0.1 files and loosely typed
// 2.0 files made of fields that trimming, splitting or repair could get wrong.
#pragma once
#include <cstdint>
#include <string>

#include "tests/test_support.h"

// Deterministic choices from a seed.
class Dice {
 public:
  // An odd multiplier is one-to-one modulo 2^64, so different seeds start from different states,
  // and seed 0 starts at 1.
  explicit Dice(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  size_t Below(size_t n) {
    // Each call advances the state once, wrapping modulo 2^64, so adding or reordering a call
    // changes every later choice for a seed.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // The top 31 bits, reduced modulo n, give 0 to n-1; n must not be zero.
    return static_cast<size_t>(state_ >> 33) % n;
  }
  template <size_t N>
  const std::string& Pick(const std::string (&options)[N]) {
    return options[Below(N)];
  }

 private:
  uint64_t state_;
};

// Texts the readers keep inside one field: empty, white space inside and at either end,
// keywords, the end mark, invalid UTF-8.
inline const std::string kOddNames[] = {
    "", "X", "Yout", "\t", "a\tb", "n" + EncodeUtf8(0xA0), "\v", "|", "\xFF", "END", "SERIES",
    EncodeUtf8(0xE9), "x:#1", "1", "True", "\t|", std::string("z\0", 2), EncodeUtf8(0x2028),
};
inline const std::string kNumbers[] = {"0", "-1", "2147483647", "-2147483648", "+7", "\t9"};
inline const std::string kIndents[] = {"", "  ", "\t", "\t \t"};

// True when trimming the end of the line would cut the field: the field is empty, or it ends in a
// tab, a vertical tab, a no-break space or the other encoded character checked.
inline bool TrimmingLosesEnd(const std::string& field) {
  return field.empty() || field.back() == '\t' || field.back() == '\v' ||
         field.ends_with(EncodeUtf8(0xA0)) || field.ends_with(EncodeUtf8(0x2028));
}

// One rung line of a 0.1 file; a few break the number rule.
inline std::string ElementLine0_1(Dice& dice) {
  const std::string flags[] = {"0", "1", "negated", "setOnly", "resetOnly", "x"};
  const std::string tails[] = {"", "", " extra", "  z"};
  const auto name = [&] { return dice.Pick(kOddNames); };
  // Below(40) is nonzero for 39 of its 40 outcomes, so about one number in 40 is "n", which breaks
  // the number rule.
  const auto number = [&] { return dice.Below(40) ? dice.Pick(kNumbers) : std::string("n"); };
  // Only outcome 7 of 0 to 7 reaches the default.
  switch (dice.Below(8)) {
    case 0: return "CONTACTS " + name() + " " + dice.Pick(flags);
    case 1:
      return "COIL " + name() + " " + dice.Pick(flags) + " " + dice.Pick(flags) + " " +
             dice.Pick(flags);
    case 2: return (dice.Below(2) ? "TON " : "TOF ") + name() + " " + number();
    case 3: return "CTC " + name() + " " + number();
    case 4: return "MOVE " + name() + " " + name() + dice.Pick(tails);
    case 5: return "EQU " + name() + " " + name() + dice.Pick(tails);
    case 6: return "COMMENT " + name() + " " + name();
    default: {
      const std::string alone[] = {"OPEN", "SHORT", "OSR", "OSF"};
      return dice.Pick(alone);
    }
  }
}

// Writes up to five lines (Below(6) gives 0 to 5) into the block its caller opened, then the END
// that closes it. Below depth 4, one line in five becomes a nested SERIES or PARALLEL, and the
// recursion writes that block's own END. So blocks nest at most four deep below the rung.
inline void Rung0_1(Dice& dice, std::string& text, int depth) {
  for (size_t n = dice.Below(6); n > 0; --n) {
    if (depth < 4 && dice.Below(5) == 0) {
      text += dice.Pick(kIndents) + (dice.Below(2) ? "SERIES\n" : "PARALLEL\n");
      Rung0_1(dice, text, depth + 1);
    } else {
      text += dice.Pick(kIndents) + ElementLine0_1(dice) + "\n";
    }
  }
  text += "END\n";
}

// A 0.1 program made of odd fields: a target section (mostly), then rungs.
inline std::string GeneratedProgram(uint64_t seed) {
  Dice dice(seed);
  std::string text;
  // Three seeds in four get a target section; the rest open with PROGRAM.
  if (dice.Below(4) != 0) {
    const std::string micros[] = {"Atmel AVR ATmega8 28-PDIP", " spaced\tchip", "", "Microchip"};
    // COMPILED gets " x" after its odd text, so that text never ends the line.
    text += "Korvane0.1\nMICRO=" + dice.Pick(micros) +
            "\nCYCLE=" + std::to_string(dice.Below(99999)) + "\nCRYSTAL=4294967295" +
            "\nBAUD=" + std::to_string(dice.Below(9600)) +
            "\nCOMPILED=" + dice.Pick(kOddNames) + " x\nIO LIST\n";
    const std::string kinds[] = {"X", "Y", "R"};
    const std::string words[] = {"INPUT ", "OUTPUT ", "RELAY "};
    for (size_t n = dice.Below(5); n > 0; --n) {
      if (dice.Below(2)) {
        text += dice.Pick(kinds) + dice.Pick(kOddNames) + " at " +
                std::to_string(dice.Below(30)) + "\n";
      } else {
        text += dice.Pick(words) + dice.Pick(kOddNames) + " " + dice.Pick(kOddNames) + ":#" +
                dice.Pick(kNumbers) + "\n";
      }
    }
    // One END closes IO LIST, the other closes the target section.
    text += "END\nEND\n";
  } else {
    text += "PROGRAM\n";
  }
  for (size_t n = dice.Below(5); n > 0; --n) {
    text += "RUNG\n";
    Rung0_1(dice, text, 0);
  }
  return text;
}

// A last text as earlier versions of the writer ended a line with it: with an end mark after
// one that trimming would shorten.
inline std::string MarkedLastField(const std::string& field) {
  // Adds a blank and the end mark only where trimming would change the field: an empty field
  // becomes " |", and a tab between letters is left alone.
  return TrimmingLosesEnd(field) ? field + " |" : field;
}

// A 2.0 file typed loosely: any indentation and line ends, sections that nest as they
// should, odd fields, and now and then a stray or unknown line or a missing END.
class Ld2FileMaker {
 public:
  explicit Ld2FileMaker(uint64_t seed) : dice_(seed) {}

  // Writes the header, zero to two targets, PROGRAM, zero to four rungs and a final END that Close
  // may leave out; text_ is moved out on return.
  std::string File() {
    Line("Korvane2.0");
    for (size_t n = dice_.Below(3); n > 0; --n) Target();
    Line("PROGRAM");
    for (size_t n = dice_.Below(5); n > 0; --n) Rung(0);
    Close();
    return std::move(text_);
  }

 private:
  // Each line gets a drawn indent and an LF, CR LF or lone CR end. After one call in 40, an
  // unindented noise line follows, which may close a section, open one out of place or name an
  // unknown element.
  void Line(const std::string& line) {
    const std::string ends[] = {"\n", "\r\n", "\r"};
    text_ += dice_.Pick(kIndents) + line + dice_.Pick(ends);
    const std::string noise[] = {"END", "SERIES", "RUNG", "TARGET", "BLINK x", "CONTACTS"};
    if (dice_.Below(40) == 0) text_ += dice_.Pick(noise) + "\n";
  }
  // Leaves one section in 30 open, so the reader meets sections closed by a later END or by the
  // end of the file.
  void Close() {
    if (dice_.Below(30)) Line("END");
  }
  const std::string& Name() { return dice_.Pick(kOddNames); }

  // Targets have no surrounding TARGET_LIST. The two Closes end IO_LIST and then TARGET, and
  // either of them may be skipped.
  void Target() {
    Line("TARGET");
    Line("MICRO=" + Name());
    Line("CYCLE=" + dice_.Pick(kNumbers));
    Line("COMPILED=" + Name());
    Line("IO_LIST");
    const std::string entries[] = {"INPUT ", "OUTPUT ", "RELAY "};
    for (size_t n = dice_.Below(4); n > 0; --n) {
      Line(dice_.Pick(entries) + Name() + " " + Name() + ":#" + dice_.Pick(kNumbers));
    }
    Close();
    Close();
  }

  void Rung(int depth) {
    // Depth 0 opens a rung and deeper levels open a block, in the shape of Rung0_1: up to five
    // children and at most four nested levels.
    Line(depth == 0 ? "RUNG" : dice_.Below(2) ? "SERIES" : "PARALLEL");
    for (size_t n = dice_.Below(6); n > 0; --n) {
      if (depth < 4 && dice_.Below(5) == 0) {
        Rung(depth + 1);
      } else {
        Line(Element());
      }
    }
    Close();
  }

  // Flags use the 2.0 words, and some delays are badly formed times such as "5sec" or "T#". Some
  // files therefore fail to read, and Ld2StabilityFault passes those.
  std::string Element() {
    const std::string coilWords[] = {"True", "False"};
    const std::string contactWords[] = {"normal", "negated"};
    const std::string timers[] = {"TON ", "TOF ", "RTO ", "TP "};
    const std::string counters[] = {"CTU ", "CTD "};
    // Delays as numbers and as times, well and badly formed.
    const std::string times[] = {"250ms", "1.5s", "2min", "2h", "40us", "T#1h30m15s250ms",
                                 "t#2H_30m", "T#1.5s", "0.0000001s", "T#30m1h", "5sec", "T#"};
    const std::string alone[] = {"OPEN", "SHORT", "OSR", "OSF"};
    const std::string twoTexts[] = {"MOVE ", "EQU ", "GRT ", "GEQ ", "LES ", "LEQ ", "NEQ "};
    const std::string arithmetic[] = {"ADD ", "SUB ", "MUL ", "DIV ", "MOD "};
    // Cases cover 0 to 6, 8 and 9, so only 7 reaches the default.
    switch (dice_.Below(10)) {
      case 8:
        return dice_.Pick(timers) + Name() + " " + (dice_.Below(2) ? dice_.Pick(times) : dice_.Pick(kNumbers));
      case 9:
        return dice_.Below(2) ? dice_.Pick(counters) + Name() + " " + dice_.Pick(kNumbers)
                              : "RES " + (dice_.Below(2) ? Name() : MarkedLastField(Name()));
      case 0: return "CONTACTS " + Name() + " " + dice_.Pick(contactWords);
      case 1:
        return "COIL " + Name() + " " + dice_.Pick(coilWords) + " " + dice_.Pick(coilWords) + " " +
               dice_.Pick(coilWords);
      case 2: return dice_.Pick(timers) + Name() + " " + dice_.Pick(kNumbers);
      case 3: return "CTC " + Name() + " " + dice_.Pick(kNumbers);
      case 4: {
        // Drawn into a variable so that it comes before the first operand's draw, and the same
        // text is used whether marked or not.
        const std::string last = Name();
        return dice_.Pick(twoTexts) + Name() + " " +
               (dice_.Below(2) ? last : MarkedLastField(last));
      }
      case 5: return "COMMENT " + Name() + " " + Name();
      case 6: {
        const std::string last = Name();
        return dice_.Pick(arithmetic) + Name() + " " + Name() + " " +
               (dice_.Below(2) ? last : MarkedLastField(last));
      }
      default: return dice_.Pick(alone);
    }
  }

  Dice dice_;
  std::string text_;
};

