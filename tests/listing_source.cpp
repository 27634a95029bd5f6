/*
 * Produces the listing text of a ladder program in one of two ways: compiling it in process and
 * emitting the listing into a string sink, or taking the console run's output and cutting it
 * between the compile banner and the prompt. ListingOf chooses by ParallelBlocks, compiler mode
 * for AsOr and the console run otherwise. Both paths throw NotCompiled with the program and the
 * reasons when it does not compile.
 */
#include "listing_source.h"

#include <stdexcept>
#include <string_view>

#include "test_support.h"

namespace {

constexpr std::string_view kListingStart = "; Compile for vmMachine...\r\n\r\n";
constexpr std::string_view kListingEnd = "; ... press Enter key\r\n";

// The listing part of the console run's output: after the compile banner and its empty
// line, up to the prompt.
std::string ConsoleListing(const ToolRun& run, const std::string& program) {
  const size_t start = run.out.find(kListingStart);
  if (run.exitCode != 0 || start == std::string::npos || !run.out.ends_with(kListingEnd)) {
    throw NotCompiled("the program did not compile:\n" + program + "\n" + run.err);
  }
  const size_t from = start + kListingStart.size();
  // The cut starts after the banner's empty line and stops before the prompt, so the listing keeps
  // its CR LF line ends.
  return run.out.substr(from, run.out.size() - kListingEnd.size() - from);
}

}  // namespace

std::string CompilerModeListing(const std::string& program, CompileOptions options) {
  const std::unique_ptr<Compilation> compiled = Compilation::Compile(program, "program.ld", options);
  if (!compiled->Read() || compiled->HasError()) {
    std::string findings;
    for (const Diagnostic& found : compiled->Diagnostics()) findings += found.reason + "\n";
    throw NotCompiled("the program did not compile:\n" + program + "\n" + findings);
  }
  StringSink listing;
  compiled->EmitListing(listing);
  return std::move(listing.text);
}

std::string ListingOf(const std::string& program, ParallelBlocks blocks) {
  if (blocks == ParallelBlocks::AsOr) return CompilerModeListing(program);
  return ConsoleListing(RunOnBlink(program), program);
}
