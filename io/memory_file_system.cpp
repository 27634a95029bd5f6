#include "io/file_system.h"

namespace {

class MemoryPendingFile : public PendingFile {
 public:
  MemoryPendingFile(MemoryFileSystem& files, std::string path)
      : files_(files), path_(std::move(path)) {}
  bool Write(std::string_view bytes) override {
    content_.append(bytes);
    return true;
  }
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

}  // namespace

bool MemoryFileSystem::Exists(const std::string& path) {
  return files.count(path) != 0 || failures.count(path) != 0;
}

ReadResult MemoryFileSystem::ReadWhole(const std::string& path, std::string& content,
                                       std::string& reason) {
  if (const auto failure = failures.find(path); failure != failures.end()) {
    reason = failure->second;
    return ReadResult::kFailed;
  }
  const auto file = files.find(path);
  if (file == files.end()) {
    reason = "No such file or directory";
    return ReadResult::kFailed;
  }
  if (file->second.size() > maxInputBytes) {
    reason = TooLargeReason(maxInputBytes);
    return ReadResult::kTooLarge;
  }
  content = file->second;
  return ReadResult::kRead;
}

std::unique_ptr<PendingFile> MemoryFileSystem::Create(const std::string& path, std::string&) {
  return std::make_unique<MemoryPendingFile>(*this, path);
}

std::string TooLargeReason(size_t maxInputBytes) {
  return "input larger than " + std::to_string(maxInputBytes) + " bytes";
}

bool WriteWholeFile(FileSystem& files, const std::string& path, const TextBlocks& text,
                    std::string& reason) {
  std::unique_ptr<PendingFile> file = files.Create(path, reason);
  if (file == nullptr) return false;
  if (!text.WriteTo(*file) || !file->Commit()) {
    reason = file->Reason();
    return false;
  }
  return true;
}
