/*
 * Runs the fixed session started without arguments: it prints a banner and, only when the source
 * file exists, loads it, saves its 2.0 text to two files, compiles it for the VM and dumps the
 * listing and bits table onto the console. Warnings about parallel blocks and about timers or
 * counters go to standard error. The exit code is 1 when the source is unreadable, fails to load,
 * or a save fails, and also when the console cannot be flushed. Whatever happened, the run ends by
 * waiting for a line on standard input.
 */
#include "driver/console_run.h"

#include <memory>
#include <string>

#include "driver/report.h"
#include "driver/run.h"
#include "elements/plc.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "vm/vm_compiler.h"

namespace {

constexpr const char* kSourceFile = "blink.ld";
constexpr const char* kSideCopy = "Test.ld";
constexpr const char* kOutputFile = "blink.ld2";

void PrintBanner(LineWriter& console) {
  console.Line("; Experimental version of KorvaneCompiler");
  console.Line("; Only compile blink.ld file in same directory than KorvanCompile.exe");
  console.Line("; .ld file format come from Korvane (see https://ladder.example.org/)");
  console.Line("; output only on DOS console and blink.ld2 for new file format");
  console.Line("");
  console.Line("; feel free to join us and contribute to develop at");
  console.Line("; https://korvane.example.org/");
  console.Line("");
}

// Puts a finished file in place; false (and reported) when it could not be written.
bool Finish(LineWriter& errors, const char* path, PendingFile* file, std::string reason) {
  // A null file means Create failed and `reason` already says why; a file whose Commit fails
  // replaces that with its own reason.
  if (file != nullptr && file->Commit()) return true;
  if (file != nullptr) reason = file->Reason();
  ReportProblem(errors, std::string("cannot write ") + path + ": " + reason);
  return false;
}

// The 2.0 text, rendered once and streamed into Test.ld and blink.ld2 together, so it is
// never held in memory; the files are put in place in that order.
bool SaveBoth(RunEnvironment& env, LineWriter& console, LineWriter& errors, const PLC& plc) {
  std::string sideReason;
  std::string outputReason;
  // Both files are created before anything is written, so one rendering feeds both through the
  // CopiesSink; a file that could not be created is left out of the sink, and the other still gets
  // the whole text.
  const std::unique_ptr<PendingFile> sideCopy = env.files.Create(kSideCopy, sideReason);
  const std::unique_ptr<PendingFile> output = env.files.Create(kOutputFile, outputReason);
  CopiesSink both;
  if (sideCopy != nullptr) both.Add(*sideCopy);
  if (output != nullptr) both.Add(*output);
  plc.WriteText(both);  // a failed file knows why, and its Commit says so
  // The side copy is committed before the output file, and both Finish calls run even when the
  // first fails, so each failure is reported.
  const bool sideCopySaved = Finish(errors, kSideCopy, sideCopy.get(), sideReason);
  console.Line("; create blink.ld2 file with new file format");
  return Finish(errors, kOutputFile, output.get(), outputReason) && sideCopySaved;
}

// Load, both 2.0 files, the listing. Returns the exit code earned so far.
int LoadSaveAndCompile(RunEnvironment& env, LineWriter& console, LineWriter& errors) {
  PLC plc(console);
  bool loaded = false;
  try {
    // A source that cannot be read at all ends the run here with 1, before any file is written; a
    // source that is read but fails to load is still saved and compiled.
    loaded = plc.LoadFromFile(env.files, kSourceFile);
  } catch (const SourceUnreadable& unreadable) {
    // For a file that is too large, the reason alone makes the message, without the "cannot read"
    // prefix.
    const std::string what = unreadable.tooLarge ? "" : "cannot read ";
    ReportProblem(errors, what + kSourceFile + ": " + unreadable.reason);
    return 1;
  }
  if (!loaded) {
    // The load failure is reported from the last diagnostic recorded, as file, line and reason,
    // for example "blink.ld:12: reason".
    const Diagnostic& error = plc.Diagnostics().back();
    ReportProblem(errors, std::string(kSourceFile) + ":" + std::to_string(error.line) + ": " +
                              error.reason);
  }
  const bool saved = SaveBoth(env, console, errors, plc);

  console.Line("").Line("; Compile for vmMachine...").Line("");
  VM_COMPILER vmc(console, plc.Names());
  vmc.Mnemo0_1();
  vmc.Reset();
  plc.vmCompile2(vmc, vmc.MasterRelay());
  console.Line("");
  vmc.DumpBitsTable(console);
  // These warnings follow the listing on standard error and never change the exit code.
  if (plc.HoldsParallel()) {
    ReportProblem(errors,
                  "warning: PARALLEL blocks compile as SERIES in this version. Compiler mode "
                  "(korvane-compile FILE...) compiles parallel branches as OR.");
  }
  if (plc.HoldsTimerOrCounter()) {
    ReportProblem(errors,
                  "warning: timers and counters compile as in earlier versions, whose code does "
                  "not time or count as a PLC does. Compiler mode (korvane-compile FILE...) "
                  "compiles them as docs/formats.md defines them.");
  }
  // Compiling for the VM cannot fail the run; only the load and the two saves decide the exit
  // code.
  return loaded && saved ? 0 : 1;
}

}  // namespace

int RunConsole(RunEnvironment& env) {
  LineWriter console(env.out);
  LineWriter errors(env.err, LineWriter::LineEnd::kLf);
  PrintBanner(console);
  // Without a source file nothing is loaded or written, and the run still returns 0 after the
  // banner.
  int exitCode = env.files.Exists(kSourceFile) ? LoadSaveAndCompile(env, console, errors) : 0;
  console.Line("; ... press Enter key");
  // A failed write to standard output is detected at this flush and makes the exit code 1.
  if (!console.Flush()) {
    ReportProblem(errors, "cannot write standard output: " + env.out.Reason());
    exitCode = 1;
  }
  // The wait happens even after failures, so the console stays open until Enter is pressed.
  env.in.WaitForLine();
  return exitCode;
}
