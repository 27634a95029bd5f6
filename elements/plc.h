// The project object: owns the target list, the program and the run's bit names, and
// sequences loading the 0.1 file, writing the 2.0 text and compiling.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "elements/lists.h"
#include "elements/target.h"
#include "io/diagnostic.h"
#include "vm/symbols.h"

class FileSystem;
class LineReader;
class LineWriter;
class OutputSink;
class TextBlocks;
class VM_COMPILER;

// The cycle the timers of the fixed listing have always been timed by, in microseconds.
inline constexpr int32_t kLegacyCycle = 10000;

class PLC {
 public:
  // `console` takes the progress lines of loading.
  explicit PLC(LineWriter& console);
  virtual ~PLC() = default;
  PLC(const PLC&) = delete;
  PLC& operator=(const PLC&) = delete;

  // Reads the 0.1 file at `path`. False when a malformed line ended the reading; throws
  // SourceUnreadable (io/file_system.h) when the file cannot be read, at its start or part
  // way, or passes the input limit: what was loaded then is incomplete.
  bool LoadFromFile(FileSystem& files, const std::string& path);
  // The loader's line loop over any line source; false when a failure ended it.
  bool LoadFromLines(LineReader& sr);
  // Reads a 2.0 file from `sr` into this fresh project, its first target selected. False
  // when a malformed line ended the reading; findings go to Diagnostics(), none to the console.
  bool LoadFrom2_0(LineReader& sr);
  virtual void WriteToTextStream(LineWriter& sw, std::string_view Indent) const;
  // The whole 2.0 file into `sink`; false when a write to it failed.
  bool WriteText(OutputSink& sink) const;
  // The whole 2.0 file as text in memory.
  TextBlocks ToText() const;
  // The divisor of every timer's period, in microseconds: 10000 unless the run times the
  // timers by another cycle (compiler mode gives the file's own, FileCycleTime()).
  int32_t CycleTime() const { return timerCycle_; }
  void TimeTimersBy(int32_t cycle) { timerCycle_ = cycle; }
  // The selected target's CYCLE= when it is positive, else 10000.
  int32_t FileCycleTime() const;
  void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const;

  // A new node of this project, in its arena.
  template <typename T, typename... Args>
  std::unique_ptr<T> Make(Args&&... args) {
    static_assert(alignof(T) <= Arena::kAlign);
    return std::unique_ptr<T>(new (arena_) T(std::forward<Args>(args)...));
  }

  // A copy of `text` that lives as long as the project's nodes.
  std::string_view KeepText(std::string_view text) { return arena_.Keep(text); }

  // Frees the element tree, its targets and the texts kept for them; the names (Names())
  // stay. For a caller that has made the program's code and needs only the symbols after it:
  // nothing but Names(), the counts above and the destructor may be used afterwards.
  void ReleaseTree();

  LineWriter& Console() const { return console_; }
  SymbolTable& Names() { return names_; }
  const ELEM_TARGET* SelectedTarget() const { return selTarget; }
  const ELEM_TARGET_LIST& Targets() const { return *targets; }
  const ELEM_PROGRAM& Program() const { return *program; }
  // What reading found, in the order found: the error that ended it last.
  const std::vector<Diagnostic>& Diagnostics() const { return diagnostics_; }
  // The same, handed over: a file can give one finding per line.
  std::vector<Diagnostic> TakeDiagnostics() { return std::move(diagnostics_); }
  // True once the load met the program section (a header line or a PROGRAM line).
  bool ProgramFound() const { return programFound_; }
  // True when some loaded rung holds a PARALLEL block.
  bool HoldsParallel() const { return parallelBlocks_ > 0; }
  // True when some loaded rung holds a timer or a counter.
  bool HoldsTimerOrCounter() const { return timersAndCounters_ > 0; }
  // True when some loaded rung holds a reset or a down counter: elements whose code needs to
  // know the program's other counters.
  bool HoldsResetOrDownCounter() const { return resetsAndDownCounters_ > 0; }

 private:
  friend class ELEM_PARALLEL;
  friend class ELEM_TIMER;
  friend class ELEM_CTC;
  friend class ELEM_PRESET_COUNTER;
  friend class ELEM_CTD;
  friend class ELEM_RES;

  LineWriter& console_;
  int32_t timerCycle_ = kLegacyCycle;
  int64_t parallelBlocks_ = 0;  // declared before the tree, so it outlives it
  int64_t timersAndCounters_ = 0;  // likewise
  int64_t resetsAndDownCounters_ = 0;  // likewise
  Arena arena_;          // likewise
  SymbolTable names_;
  std::unique_ptr<ELEM_TARGET_LIST> targets;
  std::unique_ptr<ELEM_PROGRAM> program;
  ELEM_TARGET* selTarget = nullptr;
  // Holds the selected target while it is not (yet) a member of the target list.
  std::unique_ptr<ELEM_TARGET> unlistedTarget_;
  std::vector<Diagnostic> diagnostics_;
  bool programFound_ = false;
};
