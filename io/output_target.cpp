#include "io/output_target.h"

#include <cerrno>
#include <charconv>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Linux gives up on a path after as many links.
constexpr int kMaxLinks = 40;

// The descriptor a name of an open stream stands for, or -1. Writing through a descriptor of
// our own keeps what the shell set up: its position, its append mode, its pipe.
int DescriptorNamed(std::string_view path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(folder)) continue;
    const std::string_view digits = path.substr(folder.size());
    int fd = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty()) return fd;
  }
  return -1;
}

// The target of the link at `path`, read whole; false with errno set.
bool ReadLink(const std::string& path, std::string& target) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<size_t>(length) < buffer.size()) {
      target.assign(buffer.data(), static_cast<size_t>(length));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

int FindOutputTarget(const std::string& path, OutputTarget& target) {
  target = OutputTarget();
  target.path = path;
  if (const int fd = DescriptorNamed(path); fd >= 0) {
    target.kind = OutputTarget::Kind::kDescriptor;
    target.fd = fd;
    return 0;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    target.kind = OutputTarget::Kind::kStream;
    return 0;
  }
  // Each link in turn, so the file replaced is the one at the end and the links stay; a
  // dangling link gives the name to create.
  for (int links = 0;; ++links) {
    if (::lstat(target.path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(info.st_mode)) break;
    std::string next;
    if (links == kMaxLinks) return ELOOP;
    if (!ReadLink(target.path, next)) return errno;
    target.path = next.starts_with('/') ? next : FolderOf(target.path) + next;
  }
  target.exists = true;
  target.mode = info.st_mode & 07777;
  target.device = info.st_dev;
  target.inode = info.st_ino;
  return S_ISDIR(info.st_mode) ? EISDIR : 0;
}
