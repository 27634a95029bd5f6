#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "io/atomic_file.h"
#include "io/file_system.h"

namespace {

// Reads the open descriptor to its end straight into `content`.
bool ReadAll(int fd, std::string& content, std::string& reason) {
  struct stat info {};
  size_t expected = 0;
  if (::fstat(fd, &info) == 0 && info.st_size > 0) expected = static_cast<size_t>(info.st_size);
  // One spare byte lets the end of the file be seen without growing; a file that grows or
  // reports no size simply takes more rounds.
  content.resize(expected + 1);
  size_t used = 0;
  for (;;) {
    if (used == content.size()) content.resize(std::max(content.size() * 2, size_t{1} << 16));
    const ssize_t got = ::read(fd, content.data() + used, content.size() - used);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      return false;
    }
    used += static_cast<size_t>(got);
  }
  content.resize(used);
  return true;
}

}  // namespace

bool DiskFileSystem::Exists(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return status.type() != std::filesystem::file_type::not_found;
}

bool DiskFileSystem::ReadWhole(const std::string& path, std::string& content,
                               std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  const bool read = ReadAll(fd, content, reason);
  ::close(fd);
  return read;
}

std::unique_ptr<PendingFile> DiskFileSystem::Create(const std::string& path, std::string& reason) {
  auto file = std::make_unique<AtomicFile>(path);
  if (!file->Open()) {
    reason = file->Reason();
    return nullptr;
  }
  return file;
}
