// Inputs are refused once they pass the input limit, whatever they are: a regular file, a
// pipe or a device that never ends; the run says so in one line and writes nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "elements/plc.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "tests/test_support.h"

namespace {

// A scratch file in the current directory, removed afterwards; one per test process.
struct ScratchFile {
  // The path member's default initializer runs before this body, so the name is ready here; binary
  // mode keeps the size on disk equal to content.size().
  explicit ScratchFile(const std::string& content) {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
  }
  ~ScratchFile() { std::remove(path.c_str()); }
  // The process id keeps parallel test processes apart, but within one process every ScratchFile
  // shares this name, so only one may exist at a time.
  std::string path = "input_limit_test." + std::to_string(::getpid());
};

// The read end of a pipe, as a path, fed `content` by a child process.
class PipeFeed {
 public:
  // If pipe() fails, readEnd_ stays -1 and Path() names /dev/fd/-1, so the read fails rather than
  // the test hanging.
  explicit PipeFeed(const std::string& content) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ends[0]);
      std::signal(SIGPIPE, SIG_DFL);  // a refusing reader simply ends the feed
      // A pipe write may take fewer bytes than asked, so the loop resumes at `done` until all of
      // content has gone.
      for (size_t done = 0; done < content.size();) {
        const ssize_t written = ::write(ends[1], content.data() + done, content.size() - done);
        // _exit ends the child without running the parent's destructors or exit handlers, which it
        // inherited through fork.
        if (written <= 0) ::_exit(1);
        done += static_cast<size_t>(written);
      }
      ::_exit(0);
    }
    ::close(ends[1]);
    // The parent closed its copy of the write end just above; without that, the reader would never
    // see end of file after the child finishes.
    readEnd_ = ends[0];
  }
  // The read end is closed before waiting: a child still blocked writing to a reader that stopped
  // early then gets SIGPIPE and ends, so waitpid returns.
  ~PipeFeed() {
    if (readEnd_ >= 0) ::close(readEnd_);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
  }
  // The /dev/fd path lets the file system code open the inherited descriptor by name, like any
  // file.
  std::string Path() const { return "/dev/fd/" + std::to_string(readEnd_); }

 private:
  int readEnd_ = -1;
  pid_t child_ = -1;
};

// Repeats a to z, so a lost, doubled or reordered piece changes the text; size 28 gives the
// alphabet then "ab".
std::string Pattern(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

TEST(InputLimit, RegularFileUpToTheLimitIsReadAndOneByteMoreIsRefused) {
  DiskFileSystem files(1000);
  // The sizes sit around the limit of 1000: 0, 999 and 1000 are read whole, 1001 and 50000 are
  // refused.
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
  // Each limit is below the 300,000 bytes sent; 299999 is refused only at the very last byte.
  for (const size_t limit : {size_t{299999}, size_t{100000}, size_t{65536}}) {
    const PipeFeed feed(sent);
    DiskFileSystem files(limit);
    std::string content, reason;
    EXPECT_EQ(files.ReadWhole(feed.Path(), content, reason), ReadResult::kTooLarge) << limit;
    EXPECT_EQ(reason, "input larger than " + std::to_string(limit) + " bytes");
  }
}

TEST(InputLimit, EndlessDeviceIsRefusedAtTheLimit) {
  // 1 << 20 is 1048576, the number the reason must show.
  DiskFileSystem files(1 << 20);
  std::string content, reason;
  EXPECT_EQ(files.ReadWhole("/dev/zero", content, reason), ReadResult::kTooLarge);
  EXPECT_EQ(reason, "input larger than 1048576 bytes");
}

// The source is 11 + 8 = 19 bytes, so a limit of 18 refuses it and 19 reads it whole.
TEST(InputLimit, RunRefusesTheProgramFileAndWritesNothing) {
  MemoryFileSystem files;
  files.files["blink.ld"] = "Korvane0.1\nPROGRAM\n";
  files.maxInputBytes = 18;  // one byte short
  ToolRun run = RunTool({}, files);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "korvane-compile: blink.ld: input larger than 18 bytes\n");
  EXPECT_TRUE(run.out.ends_with("Reading source blink.ld\r\n; ... press Enter key\r\n"));
  // Only the source remains: a refused run writes no output file.
  EXPECT_EQ(run.files.files.size(), 1u);

  files.maxInputBytes = 19;
  run = RunTool({}, files);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.files.files.count("blink.ld2"), 1u);
}

TEST(InputLimit, PipeLoadedLineByLineIsRefusedOncePastTheLimit) {
  std::string program = "Korvane0.1\nPROGRAM\n";
  // Each rung adds at least 22 bytes, so the 20,000 rungs pass 100,000 bytes well before their
  // end.
  for (int i = 0; i < 20'000; ++i) program += "RUNG\nCONTACTS X" + std::to_string(i) + " 0\nEND\n";
  for (const size_t limit : {program.size(), program.size() - 1, size_t{100'000}}) {
    SCOPED_TRACE(limit);
    const PipeFeed feed(program);
    DiskFileSystem files(limit);
    StringSink sink;
    LineWriter console(sink);
    PLC plc(console);
    // Either outcome is allowed here; each branch checks that it matches its limit, so the exact
    // size must load and the smaller limits must throw.
    try {
      EXPECT_TRUE(plc.LoadFromFile(files, feed.Path()));
      EXPECT_EQ(limit, program.size()) << "read whole although past the limit";
      EXPECT_EQ(plc.Program().Count(), 20'000);
    } catch (const SourceUnreadable& unreadable) {
      EXPECT_LT(limit, program.size()) << unreadable.reason;
      EXPECT_TRUE(unreadable.tooLarge);
      EXPECT_EQ(unreadable.reason, "input larger than " + std::to_string(limit) + " bytes");
    }
  }
}

// The no-argument run on `files`, which hold blink.ld and old outputs.
ToolRun RunOn(MemoryFileSystem& files) {
  StringSink out, err;
  StringInput in;
  RunEnvironment env{files, out, err, in};
  ToolRun run;
  run.exitCode = Run({}, env);
  run.out = std::move(out.text);
  run.err = std::move(err.text);
  return run;
}

TEST(InputLimit, RunStoppedPartWayByAReadErrorOrTheLimitWritesNothing) {
  struct PartWayCase {
    ReadResult result;
    std::string reason;
    std::string err;
  };
  const PartWayCase cases[] = {
      {ReadResult::kFailed, "Input/output error",
       "korvane-compile: cannot read blink.ld: Input/output error\n"},
      {ReadResult::kTooLarge, "input larger than 40 bytes",
       "korvane-compile: blink.ld: input larger than 40 bytes\n"},
  };
  for (const PartWayCase& c : cases) {
    SCOPED_TRACE(c.reason);
    ChoppedFileSystem files(3);
    files.files["blink.ld"] = "Korvane0.1\nPROGRAM\nRUNG\nCONTACTS X 0\nCOIL Y 0 0 0\nEND\n";
    files.files["Test.ld"] = "old";
    files.files["blink.ld2"] = "old";
    // 41 is below the file's 54 bytes, so the failure or the limit stops the read part way.
    files.failAfter = 41;
    files.failure = c.result;
    files.reason = c.reason;
    const ToolRun run = RunOn(files);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(run.out.ends_with("; ... press Enter key\r\n"));
    EXPECT_EQ(run.out.find("Source closed"), std::string::npos);
    // Three files with the old outputs unchanged show that a stopped run leaves nothing partly
    // written.
    EXPECT_EQ(files.files.size(), 3u);
    EXPECT_EQ(files.files["Test.ld"], "old");
    EXPECT_EQ(files.files["blink.ld2"], "old");

    // The same file read to its end in the same small pieces loads and is written.
    files.failAfter.reset();
    // With failAfter cleared, the same file system now reads the source to its end, so any failure
    // above came from the stop alone.
    const ToolRun whole = RunOn(files);
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_NE(files.files["blink.ld2"], "old");
  }
}

}  // namespace
