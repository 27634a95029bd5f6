#include "compiler/user_names.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "elements/elem.h"
#include "elements/target.h"
#include "text/number.h"
#include "text/quoted.h"
#include "vm/instruction_set.h"
#include "vm/vm_compiler.h"

namespace {

void Error(VM_COMPILER& vmc, const ELEM& element, std::string reason) {
  vmc.Report(Diagnostic::Severity::kError, element.sourceLine, element.sourceColumn,
             std::move(reason));
}

constexpr std::string_view kHowToAddress =
    "give it a pin of the chip, or write it as an INPUT, OUTPUT or RELAY line with PORT:#BIT";

// True when `port` is one the machine keeps for itself: its own bits, or "$Bits" storage.
bool IsReservedPort(std::string_view port) {
  if (port.starts_with('$')) return true;
  for (const SystemBit& bit : kSystemBits) {
    if (bit.address.substr(0, bit.address.find(':')) == port) return true;
  }
  return false;
}

}  // namespace

bool CheckNotReserved(VM_COMPILER& vmc, const ELEM& element, std::string_view what,
                      std::string_view name) {
  if (!name.starts_with('$')) return true;
  Error(vmc, element,
        std::string(what) + " name " + Quoted(name) +
            " begins with \"$\", which is kept for the compiler's own bits; rename it");
  return false;
}

bool CheckVariableName(VM_COMPILER& vmc, const ELEM& element, std::string_view what,
                       std::string_view name) {
  if (name.empty()) {
    Error(vmc, element, std::string(what) + " needs a name for the variable it counts in");
    return false;
  }
  if (IsNumber(name)) {
    Error(vmc, element,
          std::string(what) + " needs a variable name, found the number " + std::string(name));
    return false;
  }
  return CheckNotReserved(vmc, element, what, name);
}

void CheckIoAddresses(VM_COMPILER& vmc, const ELEM_IO_LIST& list) {
  std::unordered_map<std::string, const ELEM_IO*> firstAt;
  std::unordered_set<const Symbol*> named;
  for (const ELEM* item : list.items) {
    const auto& entry = static_cast<const ELEM_IO&>(*item);
    // A name given again is not used (the reader says so): only its first entry counts.
    if (!named.insert(entry.symbol).second) continue;
    if (!CheckNotReserved(vmc, entry, "I/O", entry.name)) continue;
    if (entry.port.empty()) {
      Error(vmc, entry, "I/O entry " + Quoted(entry.name) + " has no address; " +
                            std::string(kHowToAddress));
      continue;
    }
    const std::string address = entry.port + ":#" + std::to_string(entry.bit);
    if (IsReservedPort(entry.port)) {
      Error(vmc, entry, "I/O entry " + Quoted(entry.name) + " is at " + address +
                            ", which is kept for the machine's own bits; " +
                            std::string(kHowToAddress));
      continue;
    }
    const auto [first, added] = firstAt.emplace(address, &entry);
    if (added || first->second->symbol == entry.symbol) continue;
    Error(vmc, entry, "I/O entries " + Quoted(first->second->name) + " and " +
                          Quoted(entry.name) + " both end at address " + address +
                          ", so they would be one bit; " + std::string(kHowToAddress));
  }
}
