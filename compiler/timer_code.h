// Compiler mode's code for the elements that count: the timers, the counters and their
// reset. Their counts never pass the period, the limit or the 32-bit ends, so none wraps.
#pragma once
#include <span>

class ELEM;
class ELEM_CTC;
class ELEM_PRESET_COUNTER;
class ELEM_RES;
class ELEM_TIMER;
class ELEM_TP;
class VM_COMPILER;
struct Symbol;

void CompileRto(VM_COMPILER& vmc, const ELEM_TIMER& timer, const Symbol& state);
void CompileTon(VM_COMPILER& vmc, const ELEM_TIMER& timer, const Symbol& state);
void CompileTof(VM_COMPILER& vmc, const ELEM_TIMER& timer, const Symbol& state);
void CompileCounter(VM_COMPILER& vmc, const ELEM_CTC& counter, const Symbol& state);
void CompileTp(VM_COMPILER& vmc, const ELEM_TP& timer, const Symbol& state);
void CompileCtu(VM_COMPILER& vmc, const ELEM_PRESET_COUNTER& counter, const Symbol& state);
void CompileCtd(VM_COMPILER& vmc, const ELEM_PRESET_COUNTER& counter, const Symbol& state);
// `targets`: the timers and counters of the reset's name, in program order.
void CompileReset(VM_COMPILER& vmc, const ELEM_RES& reset, std::span<const ELEM* const> targets,
                  const Symbol& state);
// Run once, at the listing's start: gives each down counter of `counters` its preset on the
// first scan, as its power-up count.
void CompileDownCounterPresets(VM_COMPILER& vmc, std::span<const ELEM_PRESET_COUNTER* const> counters);
