#include "driver/console_run.h"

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

// Writes the 2.0 text to `path`; false (and reported) on failure.
bool Save(RunEnvironment& env, LineWriter& errors, const char* path, const TextBlocks& text) {
  std::string reason;
  if (WriteWholeFile(env.files, path, text, reason)) return true;
  ReportProblem(errors, std::string("cannot write ") + path + ": " + reason);
  return false;
}

// The 2.0 text, rendered once, into Test.ld and then blink.ld2; released before the compile.
bool SaveBoth(RunEnvironment& env, LineWriter& console, LineWriter& errors, const PLC& plc) {
  const TextBlocks text = plc.ToText();
  const bool sideCopySaved = Save(env, errors, kSideCopy, text);
  console.Line("; create blink.ld2 file with new file format");
  return Save(env, errors, kOutputFile, text) && sideCopySaved;
}

// Load, both 2.0 files, the listing. Returns the exit code earned so far.
int LoadSaveAndCompile(RunEnvironment& env, LineWriter& console, LineWriter& errors) {
  PLC plc(console);
  bool loaded = false;
  try {
    loaded = plc.LoadFromFile(env.files, kSourceFile);
  } catch (const SourceUnreadable& unreadable) {
    const std::string what = unreadable.tooLarge ? "" : "cannot read ";
    ReportProblem(errors, what + kSourceFile + ": " + unreadable.reason);
    return 1;
  }
  if (!loaded) {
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
  if (plc.HoldsParallel()) {
    ReportProblem(errors,
                  "warning: PARALLEL blocks compile as SERIES in this version. Compiler mode "
                  "(korvane-compile FILE...) compiles parallel branches as OR.");
  }
  return loaded && saved ? 0 : 1;
}

}  // namespace

int RunConsole(RunEnvironment& env) {
  LineWriter console(env.out);
  LineWriter errors(env.err, "\n");
  PrintBanner(console);
  int exitCode = env.files.Exists(kSourceFile) ? LoadSaveAndCompile(env, console, errors) : 0;
  console.Line("; ... press Enter key");
  if (!console.Flush()) {
    ReportProblem(errors, "cannot write standard output: " + env.out.Reason());
    exitCode = 1;
  }
  env.in.WaitForLine();
  return exitCode;
}
