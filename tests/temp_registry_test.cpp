// What a signal handler can rely on: the temporaries of files being written are in the
// registry, and only while they exist under that name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "io/atomic_file.h"
#include "io/temp_registry.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory for the files of one test.
struct ScratchDir {
  ScratchDir() { fs::create_directory(path); }
  ~ScratchDir() { fs::remove_all(path); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Tests run in parallel processes; each has its own directory.
  std::string path = "temp_registry_test." + std::to_string(::getpid());
};

void WriteText(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fputs(text.c_str(), file);
  std::fclose(file);
}

TEST(TempRegistry, UnlinkAllRemovesTheTemporariesOfOpenFilesOnly) {
  const ScratchDir dir;
  WriteText(dir.path + "/kept", "old");
  WriteText(dir.path + "/done", "old");
  AtomicFile done(dir.path + "/done", 0644);
  ASSERT_TRUE(done.Open());
  ASSERT_TRUE(done.Write("new") && done.Commit());
  AtomicFile open(dir.path + "/kept", 0644);
  ASSERT_TRUE(open.Open());
  ASSERT_TRUE(open.Write("half"));
  ASSERT_EQ(dir.Entries().size(), 3u);  // done, kept and the temporary of kept

  temp_registry::UnlinkAll();  // what a signal handler does
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"done", "kept"}));
  // The file whose temporary is gone cannot be committed and keeps its old content.
  EXPECT_FALSE(open.Commit());
  std::string content(16, '\0');
  FILE* kept = std::fopen((dir.path + "/kept").c_str(), "rb");
  content.resize(std::fread(content.data(), 1, content.size(), kept));
  std::fclose(kept);
  EXPECT_EQ(content, "old");
}

TEST(TempRegistry, ForgottenAndOverlongPathsAreLeftAlone) {
  const ScratchDir dir;
  const std::string path = dir.path + "/file";
  WriteText(path, "x");
  const int slot = temp_registry::Remember(path.c_str());
  ASSERT_GE(slot, 0);
  temp_registry::Forget(slot);
  temp_registry::UnlinkAll();
  EXPECT_TRUE(fs::exists(path));

  EXPECT_EQ(temp_registry::Remember(std::string(5000, 'a').c_str()), -1);
}

TEST(TempRegistry, AFullTableRefusesMoreAndFreedSlotsAreReused) {
  std::vector<int> slots;
  for (int slot; (slot = temp_registry::Remember("never-created")) >= 0;) slots.push_back(slot);
  EXPECT_GE(slots.size(), 2u);  // both outputs of a run at once
  temp_registry::Forget(slots.back());
  EXPECT_EQ(temp_registry::Remember("never-created"), slots.back());
  for (const int slot : slots) temp_registry::Forget(slot);
}

}  // namespace
