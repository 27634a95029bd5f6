/*
 * Checks the names and I/O addresses a loaded program gives, and reports each problem as an error
 * Diagnostic at the element's source line and column. CheckUserNames checks the selected target's
 * I/O list first, then walks every rung recursively through CheckElementNames, so errors come out
 * in tree order. Every check appends to one shared vector through Error and none stops the walk,
 * so several errors can come from one project. CheckNotReserved rejects a leading "$".
 * CheckVariableName adds the empty and numeric cases for elements that count in a named variable.
 */
#include "compiler/user_names.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "elements/arithmetic.h"
#include "elements/compare.h"
#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/elem.h"
#include "elements/lists.h"
#include "elements/move.h"
#include "elements/plc.h"
#include "elements/target.h"
#include "elements/timers.h"
#include "io/diagnostic_rules.h"
#include "text/number.h"
#include "text/quoted.h"
#include "vm/instruction_set.h"

namespace {

// Every error here carries the operand rule; only the text and the element's position differ.
void Error(std::vector<Diagnostic>& found, const ELEM& element, std::string reason) {
  Diagnostic& error = found.emplace_back();
  error.severity = Diagnostic::Severity::kError;
  error.rule = rule::kOperand;
  error.line = element.sourceLine;
  error.column = element.sourceColumn;
  error.reason = std::move(reason);
}

// Appended to each address error in CheckIoAddresses as the way out.
constexpr std::string_view kHowToAddress =
    "give it a pin of the chip, or write it as an INPUT, OUTPUT or RELAY line with PORT:#BIT";

// True when `port` is one the machine keeps for itself: its own bits, or "$Bits" storage.
bool IsReservedPort(std::string_view port) {
  // Any "$" port is reserved. Otherwise a port is reserved when it equals the part of a system
  // bit's address before its ':'. An address without ':' makes find return npos, so substr takes
  // the whole address.
  if (port.starts_with('$')) return true;
  for (const SystemBit& bit : kSystemBits) {
    if (bit.address.substr(0, bit.address.find(':')) == port) return true;
  }
  return false;
}

}  // namespace

bool CheckNotReserved(std::vector<Diagnostic>& found, const ELEM& element, std::string_view what,
                      std::string_view name) {
  // Only the first character is tested, so "a$b" passes.
  if (!name.starts_with('$')) return true;
  Error(found, element,
        std::string(what) + " name " + Quoted(name) +
            " begins with \"$\", which is kept for the compiler's own bits; rename it");
  return false;
}

bool CheckVariableName(std::vector<Diagnostic>& found, const ELEM& element, std::string_view what,
                       std::string_view name) {
  // The tests run in a fixed order: empty, then numeric, then reserved. Only the first failure is
  // reported, so each call adds at most one error.
  if (name.empty()) {
    Error(found, element, std::string(what) + " needs a name for the variable it counts in");
    return false;
  }
  if (IsNumber(name)) {
    Error(found, element,
          std::string(what) + " needs a variable name, found the number " + std::string(name));
    return false;
  }
  return CheckNotReserved(found, element, what, name);
}

void CheckIoAddresses(std::vector<Diagnostic>& found, const ELEM_IO_LIST& list) {
  // `firstAt` maps each "PORT:#BIT" text to the first entry seen there. `named` holds the symbols
  // already checked.
  std::unordered_map<std::string, const ELEM_IO*> firstAt;
  std::unordered_set<const Symbol*> named;
  for (const ELEM* item : list.items) {
    const auto& entry = static_cast<const ELEM_IO&>(*item);
    // A name given again is not used (the reader says so): only its first entry counts.
    if (!named.insert(entry.symbol).second) continue;
    // An entry with a reserved name is not checked further, so it gets one error, not two.
    if (!CheckNotReserved(found, entry, "I/O", entry.name)) continue;
    if (entry.port.empty()) {
      Error(found, entry, "I/O entry " + Quoted(entry.name) + " has no address; " +
                            std::string(kHowToAddress));
      continue;
    }
    // For example, port "PB" with bit 3 gives "PB:#3", the key used to find clashes.
    const std::string address = entry.port + ":#" + std::to_string(entry.bit);
    if (IsReservedPort(entry.port)) {
      Error(found, entry, "I/O entry " + Quoted(entry.name) + " is at " + address +
                            ", which is kept for the machine's own bits; " +
                            std::string(kHowToAddress));
      continue;
    }
    // emplace keeps the earlier entry when the key exists. The error names that earlier entry and
    // the current one, so each later entry at a taken address adds one error.
    const auto [first, added] = firstAt.emplace(address, &entry);
    if (added || first->second->symbol == entry.symbol) continue;
    Error(found, entry, "I/O entries " + Quoted(first->second->name) + " and " +
                          Quoted(entry.name) + " both end at address " + address +
                          ", so they would be one bit; " + std::string(kHowToAddress));
  }
}

namespace {

// Every name of the rung element `element` and of the elements it holds, in the order the
// code pass meets them.
void CheckElementNames(std::vector<Diagnostic>& found, const ELEM& element) {
  // Each case reports through CheckNotReserved or CheckVariableName, which never stop the walk.
  switch (element.kind()) {
    // Lists recurse into their items in order, so nested elements are checked in the order they
    // appear.
    case Kind::kRung: case Kind::kSeries: case Kind::kParallel:
      for (const ELEM* item : static_cast<const ELEM_LIST&>(element).items) {
        CheckElementNames(found, *item);
      }
      return;
    case Kind::kContacts:
      CheckNotReserved(found, element, "bit", static_cast<const ELEM_CONTACTS&>(element).Name());
      return;
    case Kind::kCoil:
      CheckNotReserved(found, element, "bit", static_cast<const ELEM_COIL&>(element).Name());
      return;
    case Kind::kMove: {
      const auto& move = static_cast<const ELEM_MOVE&>(element);
      CheckNotReserved(found, element, "variable", move.Dest());
      CheckNotReserved(found, element, "variable", move.Src());
      return;
    }
    case Kind::kEqu: case Kind::kGrt: case Kind::kGeq: case Kind::kLes: case Kind::kLeq:
    case Kind::kNeq: {
      const auto& compare = static_cast<const ELEM_COMPARE&>(element);
      CheckNotReserved(found, element, "variable", compare.Op1());
      CheckNotReserved(found, element, "variable", compare.Op2());
      return;
    }
    case Kind::kAdd: case Kind::kSub: case Kind::kMul: case Kind::kDiv: case Kind::kMod: {
      const auto& math = static_cast<const ELEM_MATH&>(element);
      CheckNotReserved(found, element, "variable", math.Dest());
      CheckNotReserved(found, element, "variable", math.Op1());
      CheckNotReserved(found, element, "variable", math.Op2());
      return;
    }
    // Timers count in their named variable, so an empty or numeric name is an error too. Marker()
    // supplies the `what` text.
    case Kind::kRto: case Kind::kTon: case Kind::kTof: {
      const auto& timer = static_cast<const ELEM_TIMER&>(element);
      CheckVariableName(found, element, timer.Marker(), timer.name);
      return;
    }
    case Kind::kCtc: {
      const auto& counter = static_cast<const ELEM_CTC&>(element);
      CheckVariableName(found, element, counter.Marker(), counter.Name());
      return;
    }
    case Kind::kTp: {
      const auto& timer = static_cast<const ELEM_TIMER&>(element);
      CheckVariableName(found, element, timer.Marker(), timer.name);
      return;
    }
    case Kind::kCtu: case Kind::kCtd: {
      const auto& counter = static_cast<const ELEM_PRESET_COUNTER&>(element);
      CheckVariableName(found, element, counter.Marker(), counter.Name());
      return;
    }
    // Names no variable of its own: the static checks require a timer or counter of its name.
    case Kind::kRes:
      CheckNotReserved(found, element, "variable", static_cast<const ELEM_RES&>(element).Name());
      return;
    // Nothing named, or never in a rung.
    case Kind::kComment: case Kind::kOpen: case Kind::kShort: case Kind::kOneShotRising:
    case Kind::kOneShotFalling: case Kind::kTimer: case Kind::kProgram: case Kind::kList:
    case Kind::kTargetList: case Kind::kTarget: case Kind::kIoList: case Kind::kIo:
    case Kind::kInput: case Kind::kOutput: case Kind::kRelay:
      return;
  }
}

}  // namespace

// With no selected target, only the rungs are checked.
std::vector<Diagnostic> CheckUserNames(const PLC& plc) {
  std::vector<Diagnostic> found;
  if (const ELEM_TARGET* target = plc.SelectedTarget()) CheckIoAddresses(found, *target->io_list);
  for (const ELEM* rung : plc.Program().items) CheckElementNames(found, *rung);
  return found;
}
