// Compiler mode's code for the elements that count: the timers and the counter. Their counts
// never pass the period or the limit, so a count near INT32_MAX cannot wrap.
#pragma once

class ELEM_CTC;
class ELEM_TIMER;
class VM_COMPILER;
struct Symbol;

void CompileRto(VM_COMPILER& vmc, const ELEM_TIMER& timer, const Symbol& state);
void CompileTon(VM_COMPILER& vmc, const ELEM_TIMER& timer, const Symbol& state);
void CompileTof(VM_COMPILER& vmc, const ELEM_TIMER& timer, const Symbol& state);
void CompileCounter(VM_COMPILER& vmc, const ELEM_CTC& counter, const Symbol& state);
