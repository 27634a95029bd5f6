// Compiler mode's code for a loaded project: a pass of its own over the tree, one switch over
// the element kinds, reusing the console run's element code where the two agree.
#pragma once

class PLC;
class VM_COMPILER;

struct TargetCodeOptions {
  // On: a PARALLEL block is the OR of its branches and a SERIES block runs on the state it
  // receives. Off: both compile as nested rungs, as the console run compiles them.
  bool parallelAsOr = true;
};

// Emits the project's code through `vmc`: the target's I/O bits, the master relay, the rungs.
// Names and addresses are checked before, by CheckUserNames (compiler/user_names.h): a
// project with an error there is not emitted.
void CompileTargetCode(VM_COMPILER& vmc, const PLC& plc, const TargetCodeOptions& options);
