#include "driver/run.h"

#include <filesystem>
#include <future>
#include <new>
#include <string>

#include "driver/plc.h"
#include "io/line_writer.h"
#include "vm/vm_compiler.h"

namespace {

constexpr const char* kSourceFile = "blink.ld";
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

// Absent means "no such file"; anything else that stops us from seeing the file counts as
// present, so that reading it reports why.
bool SourceExists() {
  std::error_code error;
  const auto status = std::filesystem::status(kSourceFile, error);
  return status.type() != std::filesystem::file_type::not_found;
}

}  // namespace

int RunCompiler(LineWriter& console, LineWriter& errors) {
  PrintBanner(console);
  if (!SourceExists()) return 0;

  // The project lives until the process ends, like the tool's one run: releasing a million
  // nodes one by one at exit would only cost time. The storage keeps it reachable.
  alignas(PLC) static unsigned char projectStorage[sizeof(PLC)];
  PLC& plc = *new (projectStorage) PLC(console, errors);
  VM_COMPILER vmc(console);
  bool loaded = false;
  try {
    loaded = plc.LoadFromFile(kSourceFile);
  } catch (const SourceUnreadable& unreadable) {
    ReportProblem(errors, std::string("cannot read ") + kSourceFile + ": " + unreadable.what());
    return 1;
  }
  console.Line("; create blink.ld2 file with new file format");
  // The 2.0 file is written on a second core while the program compiles: from here on the
  // tree is only read. Its failure report, if any, comes before the warning below, as it
  // would one after the other.
  std::future<bool> saved =
      std::async(std::launch::async, [&plc] { return plc.SaveToFile(kOutputFile); });
  console.Line("").Line("; Compile for vmMachine...").Line("");
  vmc.Mnemo0_1();
  vmc.Reset();
  plc.vmCompile2(vmc, "$mcr");
  console.Line("");
  vmc.DumpBitsTable(console);
  saved.get();
  if (plc.HoldsParallel()) {
    ReportProblem(errors, "warning: PARALLEL blocks compile as SERIES in this version");
  }
  return loaded && !plc.WriteFailed() ? 0 : 1;
}
