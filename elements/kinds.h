// The one table of node kinds: each row gives a kind's keyword (its marker in both file
// formats) and how the rung reader recognises and builds it. A new kind is one row.
#pragma once
#include <memory>
#include <span>
#include <string_view>

class ELEM;
class PLC;

enum class Kind {
  kComment, kOpen, kShort, kContacts, kCoil, kTimer, kRto, kTon, kTof, kCtc,
  kOneShotRising, kOneShotFalling, kMove, kEqu, kSeries, kParallel,
  kProgram, kRung, kList, kTargetList, kTarget, kIoList, kIo, kInput, kOutput, kRelay,
};

struct KindRow {
  Kind kind;
  std::string_view keyword;
  // How a rung's 0.1 line shows the kind: the keyword and a blank before its fields, the
  // keyword alone, a block opened by the keyword, or not at all.
  enum class Line { kWithFields, kAlone, kBlock, kNone } line;
  // Builds the element from its trimmed line; null for kinds the rung reader does not build.
  std::unique_ptr<ELEM> (*make)(PLC* owner, std::string_view line);
};

const KindRow& RowOf(Kind kind);
// Every row, in the order the rung reader tests them.
std::span<const KindRow> AllKinds();
