/*
 * Constructs the project, frees its tree, and picks the cycle that a file's timers are timed by.
 * The constructors and destructors of the counted node kinds (parallel blocks, timers, counters,
 * down counters and resets) raise and lower counters on their owner. That way HoldsParallel and
 * the like answer without walking the tree. The counters are declared before the tree, so they
 * still exist when the tree's destructors run.
 */
#include "elements/plc.h"

#include "elements/counter.h"
#include "elements/timers.h"
#include "io/line_writer.h"

// Members are built in declaration order, and arena_ comes before targets and program. So the
// arena already exists when Make places these two nodes in it.
PLC::PLC(LineWriter& console)
    : console_(console),
      targets(Make<ELEM_TARGET_LIST>(this)),
      program(Make<ELEM_PROGRAM>(this)) {
  console_.Line("PLC created");
}

void PLC::ReleaseTree() {
  // The nodes first: their destructors run while the arena they live in is still there.
  selTarget = nullptr;
  unlistedTarget_.reset();
  program.reset();
  targets.reset();
  // The arena is cleared only after every unique_ptr has run its node's destructor, because those
  // nodes live in the arena's memory.
  arena_.Clear();
}

int32_t PLC::FileCycleTime() const {
  // With no target selected, or with CYCLE=0 or a negative value, the result is 10000. A
  // CYCLE=5000 gives 5000.
  if (selTarget == nullptr || selTarget->cycleTime <= 0) return kLegacyCycle;
  return selTarget->cycleTime;
}

ELEM_PARALLEL::ELEM_PARALLEL(PLC* owner) : ELEM_RUNG(owner) {
  if (FOwner != nullptr) ++FOwner->parallelBlocks_;
}

ELEM_PARALLEL::~ELEM_PARALLEL() {
  if (FOwner != nullptr) --FOwner->parallelBlocks_;
}

void ELEM_TIMER::Count() {
  if (FOwner != nullptr) ++FOwner->timersAndCounters_;
}

ELEM_TIMER::~ELEM_TIMER() {
  if (FOwner != nullptr) --FOwner->timersAndCounters_;
}

void ELEM_CTC::Count() {
  if (FOwner != nullptr) ++FOwner->timersAndCounters_;
}

ELEM_CTC::~ELEM_CTC() {
  if (FOwner != nullptr) --FOwner->timersAndCounters_;
}

void ELEM_PRESET_COUNTER::Count() {
  if (FOwner != nullptr) ++FOwner->timersAndCounters_;
}

ELEM_PRESET_COUNTER::~ELEM_PRESET_COUNTER() {
  if (FOwner != nullptr) --FOwner->timersAndCounters_;
}

ELEM_CTD::ELEM_CTD(PLC* owner, std::string_view line) : ELEM_PRESET_COUNTER(owner, line) {
  if (FOwner != nullptr) ++FOwner->resetsAndDownCounters_;
}

ELEM_CTD::~ELEM_CTD() {
  if (FOwner != nullptr) --FOwner->resetsAndDownCounters_;
}

ELEM_RES::~ELEM_RES() {
  if (FOwner != nullptr) --FOwner->resetsAndDownCounters_;
}
