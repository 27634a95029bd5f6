// Every 2.0 file the tool writes holds the same bytes whichever way it was asked for: the
// console run's blink.ld2, compiler mode's --ld2, --ld2=FILE and -d. Compiler mode reads each
// back to the listing of the program it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "reader/format.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// Every 0.1 program of the source tree: golden inputs, hand-typed examples, fuzz findings.
std::vector<std::string> ProgramFiles() {
  const fs::path top = KORVANE_SOURCE_DIR;
  std::vector<std::string> files;
  for (const char* folder : {"tests/golden", "tests/ld2", "fuzz/corpus", "examples"}) {
    for (const auto& entry : fs::recursive_directory_iterator(top / folder)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file() || path.filename().string().starts_with("expected")) continue;
      if (path.extension() != ".ld" && path.parent_path().filename() != "corpus") continue;
      files.push_back(fs::relative(path, top).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The files a run left besides `source`.
std::vector<std::string> Written(const ToolRun& run) {
  std::vector<std::string> names;
  for (const auto& [name, content] : run.files.files) {
    if (name != "in.ld") names.push_back(name);
  }
  return names;
}

TEST(Ld2Outputs, EveryModeWritesTheConsoleRunsBytesAndTheyReadBack) {
  int compared = 0;
  for (const std::string& program : ProgramFiles()) {
    SCOPED_TRACE(program);
    const std::string source = SourceFile(program);
    // Compiler mode reads a file that starts like a 2.0 file as one; the console run cannot.
    if (IsFormat2_0(source)) continue;
    MemoryFileSystem files;
    files.files["in.ld"] = source;
    const ToolRun console = RunOnBlink(source);
    const ToolRun defaultName = RunTool({"--ld2", "in.ld"}, files);
    const ToolRun named = RunTool({"--ld2=x/named.ld2", "-o", "x/in.lst", "in.ld"}, files);
    const ToolRun directory = RunTool({"-d", "out", "in.ld"}, files);
    if (defaultName.exitCode != 0) {
      // An input with an error gets no file at all, in any mode.
      EXPECT_EQ(named.exitCode, 1);
      EXPECT_EQ(directory.exitCode, 1);
      EXPECT_TRUE(Written(defaultName).empty() && Written(named).empty() &&
                  Written(directory).empty());
      continue;
    }
    ASSERT_EQ(named.exitCode, 0) << named.err;
    ASSERT_EQ(directory.exitCode, 0) << directory.err;
    const std::string& wanted = console.files.files.at("blink.ld2");
    EXPECT_EQ(defaultName.files.files.at("in.ld2"), wanted);
    EXPECT_EQ(named.files.files.at("x/named.ld2"), wanted);
    EXPECT_EQ(directory.files.files.at("out/in.ld2"), wanted);
    // One listing in every mode, and the same from the 2.0 file.
    const std::string& listing = defaultName.out;
    EXPECT_EQ(named.files.files.at("x/in.lst"), listing);
    EXPECT_EQ(directory.files.files.at("out/in.lst"), listing);
    MemoryFileSystem rewritten;
    rewritten.files["in.ld2"] = wanted;
    const ToolRun reread = RunTool({"in.ld2"}, rewritten);
    EXPECT_EQ(reread.exitCode, 0) << reread.err;
    EXPECT_EQ(reread.out, listing);
    ++compared;
  }
  EXPECT_GE(compared, 30) << "too few programs compile for the comparison to mean much";
}

}  // namespace
