// Compiler mode's code for the compares and the arithmetic. Both work through the machine's
// registers: vmSub compares exactly, and the arithmetic instructions wrap as 32-bit numbers.
#pragma once

class ELEM_COMPARE;
class ELEM_MATH;
class VM_COMPILER;
struct Symbol;

void CompileCompare(VM_COMPILER& vmc, const ELEM_COMPARE& compare, const Symbol& state);
void CompileMath(VM_COMPILER& vmc, const ELEM_MATH& math, const Symbol& state);
