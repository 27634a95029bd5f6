/*
 * Matches a row's bit name by comparing case keys of both names.
 */
#include "vm/vm_bit_info.h"

#include "text/case_map.h"

bool VM_BIT_INFO::Match(std::string_view name) const {
  // Both keys start empty, so each holds only its own name's key.
  std::string mine;
  std::string theirs;
  AppendCaseKey(FbitName, mine);
  AppendCaseKey(name, theirs);
  return mine == theirs;
}
