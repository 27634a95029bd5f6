/*
 * Serves MemoryFileSystem from its two maps: a read hands out a copy of the file's text, and a
 * write gathers bytes in a MemoryPendingFile that reaches the map only at Commit. A path in the
 * failures map fails at its first read or at commit. WriteWholeFile joins Create, the blocks and
 * Commit for any file system.
 */
#include "io/file_system.h"

#include <filesystem>

namespace {

class MemoryPendingFile : public PendingFile {
 public:
  MemoryPendingFile(MemoryFileSystem& files, std::string path)
      : files_(files), path_(std::move(path)) {}
  bool Write(std::string_view bytes) override {
    content_.append(bytes);
    return true;
  }
  // A path in failures is refused only here, after all its bytes were taken, so the map keeps its
  // old content.
  bool Commit() override {
    const auto failure = files_.failures.find(path_);
    if (failure != files_.failures.end()) {
      reason_ = failure->second;
      return false;
    }
    files_.files[path_] = std::move(content_);
    return true;
  }
  std::string Reason() const override { return reason_; }

 private:
  MemoryFileSystem& files_;
  std::string path_;
  std::string content_;
  std::string reason_;
};

// A copy of a file's text, so the file may change while it is read.
struct OwnText {
  std::string text;
};
class StringSource : private OwnText, public TextSource {
 public:
  // OwnText is the base listed first, so the copied string exists before TextSource takes its view
  // of it.
  explicit StringSource(std::string text) : OwnText{std::move(text)}, TextSource(OwnText::text) {}
};

class FailedSource : public ByteSource {
 public:
  FailedSource(ReadResult result, std::string reason)
      : result_(result), reason_(std::move(reason)) {}
  ReadResult Read(char*, size_t, size_t& got, std::string& reason) override {
    got = 0;
    reason = reason_;
    return result_;
  }

 private:
  ReadResult result_;
  std::string reason_;
};

}  // namespace

// string_view::copy gives at most what remains: a 10-byte text read with capacity 4 yields 4, 4,
// 2, then 0 at the end.
ReadResult TextSource::Read(char* into, size_t capacity, size_t& got, std::string&) {
  got = text_.copy(into, capacity, pos_);
  pos_ += got;
  return ReadResult::kRead;
}

std::unique_ptr<ByteSource> FailingSource(ReadResult result, std::string reason) {
  return std::make_unique<FailedSource>(result, std::move(reason));
}

bool MemoryFileSystem::Exists(const std::string& path) {
  return files.count(path) != 0 || failures.count(path) != 0;
}

std::unique_ptr<ByteSource> MemoryFileSystem::OpenForReading(const std::string& path) {
  // The injected failure is checked first, so it wins even when the path also holds a file.
  if (const auto failure = failures.find(path); failure != failures.end()) {
    return FailingSource(ReadResult::kFailed, failure->second);
  }
  const auto file = files.find(path);
  if (file == files.end()) return FailingSource(ReadResult::kFailed, "No such file or directory");
  // The size is checked before the copy, so an oversized file is never copied.
  if (file->second.size() > maxInputBytes) {
    return FailingSource(ReadResult::kTooLarge, TooLargeReason(maxInputBytes));
  }
  return std::make_unique<StringSource>(file->second);
}

std::unique_ptr<PendingFile> MemoryFileSystem::Create(const std::string& path, std::string&) {
  return std::make_unique<MemoryPendingFile>(*this, path);
}

FileIdentity MemoryFileSystem::Identify(const std::string& path) {
  FileIdentity identity;
  identity.kind = FileIdentity::Kind::kToCreate;
  // With no links to follow, the lexical form alone decides: "a/./b/../c" and "a/c" compare equal.
  identity.path = std::filesystem::path(path).lexically_normal().string();
  return identity;
}

std::string TooLargeReason(size_t maxInputBytes) {
  return "input larger than " + std::to_string(maxInputBytes) + " bytes";
}

bool WriteWholeFile(FileSystem& files, const std::string& path, const TextBlocks& text,
                    std::string& reason) {
  std::unique_ptr<PendingFile> file = files.Create(path, reason);
  if (file == nullptr) return false;
  // When a write fails Commit is not called, so the pending file is dropped and the old file
  // stays.
  if (!text.WriteTo(*file) || !file->Commit()) {
    reason = file->Reason();
    return false;
  }
  return true;
}
