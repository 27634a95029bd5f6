// Names a program gives that the machine could not keep apart from others. Compiler mode
// reports each as an error at the element's line, before any code is emitted; the console
// run never checks them.
#pragma once
#include <string_view>
#include <vector>

#include "io/diagnostic.h"

class ELEM;
class PLC;

// Every such error of the loaded project, in the order of the tree: the I/O list, then the
// rungs.
std::vector<Diagnostic> CheckUserNames(const PLC& plc);

// False, with the error reported, when `name` begins with "$", which the compiler keeps for
// its own bits ("$mcr", "$StoreOSR_0", ...). `what` says whose name it is ("bit", "timer").
bool CheckNotReserved(std::vector<Diagnostic>& found, const ELEM& element, std::string_view what,
                      std::string_view name);

// False, with the error reported, when `name` cannot name the variable an element counts
// in: empty, a number, or reserved.
bool CheckVariableName(std::vector<Diagnostic>& found, const ELEM& element, std::string_view what,
                       std::string_view name);

class ELEM_IO_LIST;

// Reports every I/O entry the machine could not keep apart: one with a reserved name, one
// without an address, one at an address kept for the machine's own bits, and two names that
// end at one address (naming both).
void CheckIoAddresses(std::vector<Diagnostic>& found, const ELEM_IO_LIST& list);
