// The project object: owns the target list and the program, and sequences loading the 0.1
// file, saving the 2.0 file and compiling. Console and error output are injected writers.
#pragma once
#include <cstdint>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "elements/lists.h"
#include "elements/target.h"

class LineReader;
class LineWriter;
class VM_COMPILER;

// The source file exists but could not be opened or read; nothing was loaded.
class SourceUnreadable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PLC {
 public:
  // `console` takes the progress lines, `errors` one-line reports of failed file access.
  PLC(LineWriter& console, LineWriter& errors);
  virtual ~PLC() = default;

  // Reads the 0.1 file at `path` and starts writing the side copy Test.ld, which completes on
  // its own thread before any later save. False when a malformed line ended the reading;
  // throws SourceUnreadable when the file cannot be read at all.
  bool LoadFromFile(const std::string& path);
  // The loader's line loop over any line source; false when a failure ended it.
  bool LoadFromLines(LineReader& sr);
  // Writes the 2.0 file through a temporary renamed into place, after the side copy is
  // complete; false (and reported) on failure.
  bool SaveToFile(const std::string& path) const;
  virtual void WriteToTextStream(LineWriter& sw, std::string_view Indent) const;
  int32_t CycleTime() const { return 10000; }
  void vmCompile2(VM_COMPILER& vmc, std::string_view StateInOut) const;

  LineWriter& Console() const { return console_; }
  LineWriter& Errors() const { return errors_; }
  const ELEM_TARGET* SelectedTarget() const { return selTarget; }
  const ELEM_TARGET_LIST& Targets() const { return *targets; }
  const ELEM_PROGRAM& Program() const { return *program; }
  // True when some loaded rung holds a PARALLEL block.
  bool HoldsParallel() const;
  // True once any output file could not be written. Call after the last save has returned.
  bool WriteFailed() const { return writeFailed_; }

 private:
  LineWriter& console_;
  LineWriter& errors_;
  std::unique_ptr<ELEM_TARGET_LIST> targets;
  std::unique_ptr<ELEM_PROGRAM> program;
  ELEM_TARGET* selTarget = nullptr;
  // Holds the selected target while it is not (yet) a member of the target list.
  std::unique_ptr<ELEM_TARGET> unlistedTarget_;
  // The one way files are written: the whole project, reported on failure.
  bool WriteProjectFile(const std::string& path) const;

  mutable bool writeFailed_ = false;
  // The side copy being written; saves wait for it so files and reports keep their order.
  mutable std::future<bool> sideCopy_;
};

// "korvane-compile: " and the text, as one line on the error writer.
void ReportProblem(LineWriter& errors, std::string_view text);
