#include "listing_source.h"

#include <stdexcept>
#include <string_view>

#include "driver/in_memory_run.h"
#include "test_support.h"
#include "vm/vm_compiler.h"

namespace {

// "  N RUNG": the loader's last progress line.
bool IsRungCountLine(std::string_view line) {
  if (!line.starts_with("  ") || !line.ends_with(" RUNG")) return false;
  const std::string_view digits = line.substr(2, line.size() - 7);
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// The listing part of the run's console: it follows the loader's progress lines, of which the
// rung count is the last.
std::string ListingAfterLoaderLines(const std::string& console) {
  for (size_t start = 0; start < console.size();) {
    const size_t end = console.find("\r\n", start);
    if (end == std::string::npos) break;
    if (IsRungCountLine(std::string_view(console).substr(start, end - start))) {
      return console.substr(end + 2);
    }
    start = end + 2;
  }
  throw std::runtime_error("no rung count line before the listing:\n" + console);
}

}  // namespace

std::string CompileLoaded(const PLC& plc, bool parallelAsOr) {
  StringSink sink;
  {
    LineWriter out(sink);
    VM_COMPILER vmc(out);
    vmc.parallelAsOr = parallelAsOr;
    vmc.Mnemo0_1();
    vmc.Reset();
    plc.vmCompile2(vmc, "$mcr");
    vmc.DumpBitsTable(out);
  }
  return std::move(sink.text);
}

std::string ListingOf(const std::string& program, ParallelBlocks blocks) {
  if (blocks == ParallelBlocks::AsOr) {
    LoadedProject project;
    if (!project.Load(program)) throw std::runtime_error("the program did not load:\n" + program);
    return CompileLoaded(project.plc, true);
  }
  const InMemoryRun run = RunInMemory(program);
  if (!run.loaded) throw std::runtime_error("the program did not load:\n" + program);
  return ListingAfterLoaderLines(run.console);
}
