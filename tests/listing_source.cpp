#include "listing_source.h"

#include <stdexcept>
#include <string_view>

#include "driver/in_memory_run.h"

namespace {

// "  N RUNG": the loader's last progress line.
bool IsRungCountLine(std::string_view line) {
  if (!line.starts_with("  ") || !line.ends_with(" RUNG")) return false;
  const std::string_view digits = line.substr(2, line.size() - 7);
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string ListingOf(const std::string& program) {
  const InMemoryRun run = RunInMemory(program);
  if (!run.loaded) throw std::runtime_error("the program did not load:\n" + program);
  // The listing follows the loader's progress lines, of which the rung count is the last.
  for (size_t start = 0; start < run.console.size();) {
    const size_t end = run.console.find("\r\n", start);
    if (end == std::string::npos) break;
    if (IsRungCountLine(std::string_view(run.console).substr(start, end - start))) {
      return run.console.substr(end + 2);
    }
    start = end + 2;
  }
  throw std::runtime_error("no rung count line before the listing:\n" + run.console);
}
