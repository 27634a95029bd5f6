// Inputs are refused once they pass the input limit, whatever they are: a regular file, a
// pipe or a device that never ends; the run says so in one line and writes nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "io/file_system.h"
#include "tests/test_support.h"

namespace {

// A scratch file in the current directory, removed afterwards; one per test process.
struct ScratchFile {
  explicit ScratchFile(const std::string& content) {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
  }
  ~ScratchFile() { std::remove(path.c_str()); }
  std::string path = "input_limit_test." + std::to_string(::getpid());
};

// The read end of a pipe, as a path, fed `content` by a child process.
class PipeFeed {
 public:
  explicit PipeFeed(const std::string& content) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ends[0]);
      std::signal(SIGPIPE, SIG_DFL);  // a refusing reader simply ends the feed
      for (size_t done = 0; done < content.size();) {
        const ssize_t written = ::write(ends[1], content.data() + done, content.size() - done);
        if (written <= 0) ::_exit(1);
        done += static_cast<size_t>(written);
      }
      ::_exit(0);
    }
    ::close(ends[1]);
    readEnd_ = ends[0];
  }
  ~PipeFeed() {
    if (readEnd_ >= 0) ::close(readEnd_);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
  }
  std::string Path() const { return "/dev/fd/" + std::to_string(readEnd_); }

 private:
  int readEnd_ = -1;
  pid_t child_ = -1;
};

std::string Pattern(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

TEST(InputLimit, RegularFileUpToTheLimitIsReadAndOneByteMoreIsRefused) {
  DiskFileSystem files(1000);
  for (const size_t size : {size_t{0}, size_t{999}, size_t{1000}, size_t{1001}, size_t{50000}}) {
    const ScratchFile file(Pattern(size));
    std::string content, reason;
    const ReadResult result = files.ReadWhole(file.path, content, reason);
    if (size <= 1000) {
      EXPECT_EQ(result, ReadResult::kRead) << size;
      EXPECT_EQ(content, Pattern(size)) << size;
    } else {
      EXPECT_EQ(result, ReadResult::kTooLarge) << size;
      EXPECT_EQ(reason, "input larger than 1000 bytes") << size;
    }
  }
}

TEST(InputLimit, PipeIsReadWholeAcrossPiecesOrRefusedAtTheLimit) {
  // 300,000 bytes arrive in several pieces of growing size, joined in order.
  const std::string sent = Pattern(300000);
  {
    const PipeFeed feed(sent);
    DiskFileSystem files;
    std::string content, reason;
    EXPECT_EQ(files.ReadWhole(feed.Path(), content, reason), ReadResult::kRead);
    EXPECT_EQ(content, sent);
  }
  for (const size_t limit : {size_t{299999}, size_t{100000}, size_t{65536}}) {
    const PipeFeed feed(sent);
    DiskFileSystem files(limit);
    std::string content, reason;
    EXPECT_EQ(files.ReadWhole(feed.Path(), content, reason), ReadResult::kTooLarge) << limit;
    EXPECT_EQ(reason, "input larger than " + std::to_string(limit) + " bytes");
  }
}

TEST(InputLimit, EndlessDeviceIsRefusedAtTheLimit) {
  DiskFileSystem files(1 << 20);
  std::string content, reason;
  EXPECT_EQ(files.ReadWhole("/dev/zero", content, reason), ReadResult::kTooLarge);
  EXPECT_EQ(reason, "input larger than 1048576 bytes");
}

TEST(InputLimit, RunRefusesTheProgramFileAndWritesNothing) {
  MemoryFileSystem files;
  files.files["blink.ld"] = "Korvane0.1\nPROGRAM\n";
  files.maxInputBytes = 18;  // one byte short
  ToolRun run = RunTool({}, files);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "korvane-compile: blink.ld: input larger than 18 bytes\n");
  EXPECT_TRUE(run.out.ends_with("Reading source blink.ld\r\n; ... press Enter key\r\n"));
  EXPECT_EQ(run.files.files.size(), 1u);

  files.maxInputBytes = 19;
  run = RunTool({}, files);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.files.files.count("blink.ld2"), 1u);
}

}  // namespace
