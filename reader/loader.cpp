// The loader: reads the 0.1 file, runs the top-level line loop under the one handler that
// catches every reading failure, and writes the side copy Test.ld afterwards.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/plc.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "reader/parse_error.h"
#include "text/trim.h"

namespace {

// The whole file, or SourceUnreadable with the reason.
std::string ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw SourceUnreadable(std::strerror(errno));
  std::string content;
  struct stat info {};
  size_t expected = 0;
  if (::fstat(fd, &info) == 0 && info.st_size > 0) expected = static_cast<size_t>(info.st_size);
  // Read straight into the string. One spare byte lets the end of file be seen without
  // growing; a file that grows or reports no size simply takes more rounds.
  content.resize(expected + 1);
  size_t used = 0;
  for (;;) {
    if (used == content.size()) content.resize(std::max(content.size() * 2, size_t{1} << 16));
    const ssize_t got = ::read(fd, content.data() + used, content.size() - used);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw SourceUnreadable(std::strerror(error));
    }
    used += static_cast<size_t>(got);
  }
  content.resize(used);
  ::close(fd);
  return content;
}

}  // namespace

bool PLC::LoadFromFile(const std::string& path) {
  console_.Put("Reading source ").Put(path).EndLine();
  LineReader sr(ReadWholeFile(path), console_, path);
  const bool result = LoadFromLines(sr);
  console_.Line("Source closed");
  // Rendering the side copy overlaps with what the run does next; the tree is only read now.
  sideCopy_ = std::async(std::launch::async, [this] { return WriteProjectFile("Test.ld"); });
  return result;
}

bool PLC::LoadFromLines(LineReader& sr) {
  int32_t LineCounter = 0;
  try {
    std::string_view raw;
    while (sr.ReadLine(raw)) {
      ++LineCounter;
      const std::string_view line = Trim(raw);
      if (line == "Korvane0.1") {
        unlistedTarget_ = std::make_unique<ELEM_TARGET>(this);
        selTarget = unlistedTarget_.get();
        selTarget->LoadFromTextStream(sr, LineCounter);
        targets->Add(std::move(unlistedTarget_));
        program->LoadFromTextStream(sr, LineCounter);
      } else if (line == "PROGRAM") {
        program->LoadFromTextStream(sr, LineCounter);
      } else if (!line.empty()) {
        console_.Put("Ignored : ").Put(line).EndLine();
      }
    }
  } catch (const NestingTooDeep&) {
    console_.Put("Error near line ").PutInt(LineCounter).EndLine();
    ReportProblem(errors_, sr.SourceName() + ":" + std::to_string(LineCounter) +
                               ": nesting deeper than " + std::to_string(LineReader::kMaxBlockDepth) +
                               " levels is not supported");
    return false;
  } catch (const std::exception&) {
    console_.Put("Error near line ").PutInt(LineCounter).EndLine();
    return false;
  }
  return true;
}
