/*
 * Walks a PLC project's selected I/O list and then its rungs, and records every use of every name:
 * its kind, the element, which operand field, and the rung. The constructor makes two identical
 * walks: the first numbers each distinct name through its symbol's `number` and counts its uses;
 * the second fills one shared array, grouped by name like a counting sort. Each record's `uses` is
 * a span into that array. The numbers are written into the project's own symbols, so they stay
 * valid only while this object lives; the destructor sets them back to 0.
 */
#include "checks/name_uses.h"

#include <optional>

#include "elements/arithmetic.h"
#include "elements/compare.h"
#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/lists.h"
#include "elements/move.h"
#include "elements/plc.h"
#include "elements/target.h"
#include "elements/timers.h"
#include "text/number.h"

namespace {

// How an entry of the I/O list uses its name; none for a node that is no entry.
std::optional<NameUseKind> IoKind(const ELEM& entry) {
  // Only input, output, io and relay entries name something; an io entry counts as a relay.
  switch (entry.kind()) {
    case Kind::kInput: return NameUseKind::kInput;
    case Kind::kOutput: return NameUseKind::kOutput;
    case Kind::kIo: case Kind::kRelay: return NameUseKind::kRelay;
    case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kContacts:
    case Kind::kCoil: case Kind::kTimer: case Kind::kRto: case Kind::kTon: case Kind::kTof:
    case Kind::kCtc: case Kind::kOneShotRising: case Kind::kOneShotFalling: case Kind::kMove:
    case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
    case Kind::kNeq: case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv:
    case Kind::kMod: case Kind::kSeries: case Kind::kParallel: case Kind::kProgram:
    case Kind::kRung: case Kind::kList: case Kind::kTargetList: case Kind::kTarget:
    case Kind::kIoList:
    case Kind::kCtu: case Kind::kCtd: case Kind::kRes: case Kind::kTp:
      return std::nullopt;
  }
  // Reached only for a value outside the listed enumerators.
  return std::nullopt;
}

// A negated coil, or one that is neither set-only nor reset-only, is a plain coil. A coil flagged
// both set-only and reset-only counts as a set coil.
NameUseKind CoilKind(const ELEM_COIL& coil) {
  if (coil.Negated() || (!coil.SetOnly() && !coil.ResetOnly())) return NameUseKind::kCoil;
  return coil.SetOnly() ? NameUseKind::kSetCoil : NameUseKind::kResetCoil;
}

// The blocks hold the leaves; a leaf is visited once its block's earlier leaves are.
bool IsBlock(const ELEM& element) {
  switch (element.kind()) {
    case Kind::kProgram: case Kind::kRung: case Kind::kSeries: case Kind::kParallel:
    case Kind::kList: case Kind::kTargetList: case Kind::kIoList:
      return true;
    case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kContacts:
    case Kind::kCoil: case Kind::kTimer: case Kind::kRto: case Kind::kTon: case Kind::kTof:
    case Kind::kCtc: case Kind::kOneShotRising: case Kind::kOneShotFalling: case Kind::kMove:
    case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
    case Kind::kNeq: case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv:
    case Kind::kMod: case Kind::kTarget: case Kind::kIo: case Kind::kInput: case Kind::kOutput:
    case Kind::kRelay: case Kind::kTp: case Kind::kCtu: case Kind::kCtd: case Kind::kRes:
      return false;
  }
  return false;
}

// Depth first, in item order, so the leaves come out in program order.
void VisitLeaves(const ELEM& element, const std::function<void(const ELEM&)>& visit) {
  if (!IsBlock(element)) return visit(element);
  for (const ELEM* item : static_cast<const ELEM_LIST&>(element).items) VisitLeaves(*item, visit);
}

// A name the reader interned, or its text to be looked up.
struct NameOf {
  // The symbol is null when the element keeps the name only as text; the first walk then interns
  // that text.
  std::string_view text;
  Symbol* symbol;
};

}  // namespace

// Timers, counters, resets and move or compare operands are not bit uses, so a name used only that
// way is not a bit.
bool IsBitUse(NameUseKind kind) {
  switch (kind) {
    case NameUseKind::kContact:
    case NameUseKind::kCoil:
    case NameUseKind::kSetCoil:
    case NameUseKind::kResetCoil:
    case NameUseKind::kInput:
    case NameUseKind::kOutput:
    case NameUseKind::kRelay:
      return true;
    default:
      return false;
  }
}

// An input counts as set because its value comes from outside the program. Timers, counters and
// resets are not listed here.
bool SetsName(NameUseKind kind) {
  switch (kind) {
    case NameUseKind::kCoil:
    case NameUseKind::kSetCoil:
    case NameUseKind::kResetCoil:
    case NameUseKind::kInput:
    case NameUseKind::kMoveDest:
      return true;
    default:
      return false;
  }
}

// Visits the rungs only, never the I/O list.
void ForEachLeaf(const PLC& plc, const std::function<void(const ELEM&)>& visit) {
  for (const ELEM* rung : plc.Program().items) VisitLeaves(*rung, visit);
}

template <typename Use>
void ProgramNames::Walk(const PLC& plc, Use&& use) const {
  // I/O entries are passed as field 0 and rung 0; rungs are numbered from 1, so rung 0 marks a
  // declaration.
  if (const ELEM_TARGET* target = plc.SelectedTarget()) {
    for (const ELEM* item : target->io_list->items) {
      if (const std::optional<NameUseKind> kind = IoKind(*item)) {
        const auto& entry = static_cast<const ELEM_IO&>(*item);
        use(NameOf{entry.name, entry.symbol}, *kind, *item, 0, 0);
      }
    }
  }
  int32_t rung = 0;
  for (const ELEM* item : plc.Program().items) WalkElement(*item, ++rung, use);
}

template <typename Use>
void ProgramNames::WalkElement(const ELEM& element, int32_t rung, Use& use) const {
  switch (element.kind()) {
    case Kind::kProgram: case Kind::kRung: case Kind::kSeries: case Kind::kParallel:
    case Kind::kList: case Kind::kTargetList: case Kind::kIoList:
      for (const ELEM* item : static_cast<const ELEM_LIST&>(element).items) WalkElement(*item, rung, use);
      return;
    case Kind::kContacts: {
      const auto& contact = static_cast<const ELEM_CONTACTS&>(element);
      use(NameOf{contact.Name(), contact.NameSymbol()}, NameUseKind::kContact, element, 1, rung);
      return;
    }
    case Kind::kCoil: {
      const auto& coil = static_cast<const ELEM_COIL&>(element);
      use(NameOf{coil.Name(), coil.NameSymbol()}, CoilKind(coil), element, 1, rung);
      return;
    }
    // Timer, preset-counter and reset elements give no symbol, so their names are found by text.
    case Kind::kTimer: case Kind::kRto: case Kind::kTon: case Kind::kTof: case Kind::kTp:
      use(NameOf{static_cast<const ELEM_TIMER&>(element).name, nullptr}, NameUseKind::kTimer,
          element, 1, rung);
      return;
    case Kind::kCtc: {
      const auto& counter = static_cast<const ELEM_CTC&>(element);
      use(NameOf{counter.Name(), &counter.NameSymbol()}, NameUseKind::kCounter, element, 1, rung);
      return;
    }
    case Kind::kCtu: case Kind::kCtd:
      use(NameOf{static_cast<const ELEM_PRESET_COUNTER&>(element).Name(), nullptr},
          NameUseKind::kCounter, element, 1, rung);
      return;
    case Kind::kRes:
      use(NameOf{static_cast<const ELEM_RES&>(element).Name(), nullptr}, NameUseKind::kReset,
          element, 1, rung);
      return;
    case Kind::kMove: {
      const auto& move = static_cast<const ELEM_MOVE&>(element);
      // Numeric literals name nothing and are skipped. The field tells the operands apart: 1 for
      // the destination, 2 for the source.
      if (!IsNumber(move.Dest())) use(NameOf{move.Dest(), nullptr}, NameUseKind::kMoveDest, element, 1, rung);
      if (!IsNumber(move.Src())) use(NameOf{move.Src(), nullptr}, NameUseKind::kMoveSource, element, 2, rung);
      return;
    }
    case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
    case Kind::kNeq: {
      const auto& compare = static_cast<const ELEM_COMPARE&>(element);
      if (!IsNumber(compare.Op1())) use(NameOf{compare.Op1(), nullptr}, NameUseKind::kCompare, element, 1, rung);
      if (!IsNumber(compare.Op2())) use(NameOf{compare.Op2(), nullptr}, NameUseKind::kCompare, element, 2, rung);
      return;
    }
    case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod: {
      const auto& math = static_cast<const ELEM_MATH&>(element);
      // An arithmetic destination is recorded as a move destination and its operands as move
      // sources, in fields 1 to 3.
      if (!IsNumber(math.Dest())) use(NameOf{math.Dest(), nullptr}, NameUseKind::kMoveDest, element, 1, rung);
      if (!IsNumber(math.Op1())) use(NameOf{math.Op1(), nullptr}, NameUseKind::kMoveSource, element, 2, rung);
      if (!IsNumber(math.Op2())) use(NameOf{math.Op2(), nullptr}, NameUseKind::kMoveSource, element, 3, rung);
      return;
    }
    case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kOneShotRising:
    case Kind::kOneShotFalling: case Kind::kTarget: case Kind::kIo: case Kind::kInput:
    case Kind::kOutput: case Kind::kRelay:
      return;  // names nothing
  }
}

// Two walks: the first numbers the names and counts their uses, the second puts each use in
// its name's place, so every name's uses lie together in one array without a vector each.
ProgramNames::ProgramNames(PLC& plc) : table_(plc.Names()) {
  // The use count for each name, indexed by the symbol's number minus 1.
  std::vector<uint32_t> counts;
  // The symbols of the names that elements hold only as text, in the order the walks meet
  // them: the second walk takes them from here instead of looking each up again.
  std::vector<const Symbol*> interned;
  // Uses with empty text are skipped in both walks alike, which keeps `interned` aligned between
  // them.
  Walk(plc, [&](NameOf name, NameUseKind, const ELEM&, int32_t, int32_t) {
    if (name.text.empty()) return;
    Symbol& symbol = name.symbol != nullptr ? *name.symbol : table_.Intern(name.text);
    if (name.symbol == nullptr) interned.push_back(&symbol);
    // Of returns null for number 0, for a number past `names_`, or for a slot held by another
    // symbol. A stale number therefore causes a renumbering instead of a miscount.
    if (Of(symbol) == nullptr) {  // not numbered yet, or left numbered by other names
      names_.push_back({name.text, &symbol, {}});
      counts.push_back(0);
      // Numbers start at 1, so 0 means not numbered.
      symbol.number = static_cast<uint32_t>(names_.size());
    }
    ++counts[symbol.number - 1];
  });
  // Grown by doubling while the names were found; a large program's names are many
  // megabytes, held through the checks and the reports.
  names_.shrink_to_fit();
  // Turns the counts into start offsets, as an exclusive prefix sum. For example, counts 2, 3, 1
  // become starts 0, 2, 5 with a total of 6.
  size_t total = 0;
  for (uint32_t& count : counts) {
    const size_t first = total;
    total += count;
    count = static_cast<uint32_t>(first);  // now where the name's next use goes
  }
  uses_.resize(total);
  size_t next = 0;
  // This walk must meet the names in exactly the first walk's order, because it takes the interned
  // symbols back in sequence by `next`.
  Walk(plc, [&](NameOf name, NameUseKind kind, const ELEM& element, int32_t field, int32_t rung) {
    if (name.text.empty()) return;
    const Symbol* symbol = name.symbol != nullptr ? name.symbol : interned[next++];
    // Each write moves the name's cursor on, so afterwards `counts[k]` holds the end of name k's
    // range. In the example above, that is 2, 5, 6.
    uses_[counts[symbol->number - 1]++] = {&element, rung, kind, static_cast<uint8_t>(field)};
  });
  // Names were numbered in the order they were pushed, so their ranges lie back to back. Each
  // range starts where the previous one ended.
  size_t first = 0;
  for (NameRecord& record : names_) {
    const size_t end = counts[record.symbol->number - 1];
    record.uses = std::span<const NameUse>(uses_.data() + first, end - first);
    first = end;
  }
}

// The symbols are the project's, which this numbered: left numbered, they would mislead the
// next names walked on the project.
ProgramNames::~ProgramNames() {
  // Resets every number this object gave, so that later walks over the project see its symbols as
  // unnumbered.
  for (const NameRecord& record : names_) const_cast<Symbol*>(record.symbol)->number = 0;
}

// Null when the text was never interned, or when the name has no use in this program.
const NameRecord* ProgramNames::Find(std::string_view name) const {
  const Symbol* symbol = table_.Find(name);
  return symbol == nullptr ? nullptr : Of(*symbol);
}

// The back-pointer check rejects a number that another symbol or an earlier ProgramNames left in
// place.
const NameRecord* ProgramNames::Of(const Symbol& symbol) const {
  return symbol.number == 0 || symbol.number > names_.size() ||
                 names_[symbol.number - 1].symbol != &symbol
             ? nullptr
             : &names_[symbol.number - 1];
}
