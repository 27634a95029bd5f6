// The one table of node kinds: each row gives a kind's keyword (its marker in both file
// formats) and how the rung readers of both formats recognise and build it. A new kind is
// one row.
#pragma once
#include <memory>
#include <span>
#include <string_view>

class ELEM;
class PLC;

enum class Kind {
  kComment, kOpen, kShort, kContacts, kCoil, kTimer, kRto, kTon, kTof, kCtc,
  kCtu, kCtd, kRes, kTp,
  kOneShotRising, kOneShotFalling, kMove, kEqu,
  kGrt, kGeq, kLes, kLeq, kNeq, kAdd, kSub, kMul, kDiv, kMod,
  kSeries, kParallel,
  kProgram, kRung, kList, kTargetList, kTarget, kIoList, kIo, kInput, kOutput, kRelay,
};

// One field of an element's 2.0 line. Fields follow the keyword, each after one blank.
struct Ld2Field {
  enum class Type {
    kText,         // a name or operand: any text without a blank, possibly empty
    kLastText,     // the same as the line's last field: white space at its end is its own
    kContactFlag,  // kContactFlagWords
    kCoilFlag,     // kCoilFlagWords
    kNumber,       // by the number rule
    kDelay,        // a number of microseconds, or a time with a unit (text/time_text.h)
    kRest,         // everything after the keyword's blank: the comment's stored text
  } type;
  std::string_view what;  // how reasons name the field
};

// The words a 2.0 line writes for a flag that is off and on.
struct FlagWords {
  std::string_view off, on;
};
inline constexpr FlagWords kContactFlagWords{"normal", "negated"};
inline constexpr FlagWords kCoilFlagWords{"False", "True"};

// May follow the last field of a 2.0 element line, after a blank: earlier versions wrote it
// after a last text that was empty or ended in white space. Readers still drop it.
inline constexpr std::string_view kLd2EndMark = "|";

struct KindRow {
  Kind kind;
  std::string_view keyword;
  // How a rung's 0.1 line shows the kind: the keyword and a blank before its fields, the
  // keyword alone, a block opened by the keyword, or not at all.
  enum class Line { kWithFields, kAlone, kBlock, kNone } line;
  // Builds the element from its trimmed 0.1 line (the 2.0 reader hands it the equivalent
  // one); null for kinds a rung never holds.
  std::unique_ptr<ELEM> (*make)(PLC* owner, std::string_view line);
  // The fields of the kind's 2.0 line, for the kinds a rung holds as one line.
  std::span<const Ld2Field> ld2Fields = {};
};

const KindRow& RowOf(Kind kind);
// Every row, in the order the rung reader tests them.
std::span<const KindRow> AllKinds();
