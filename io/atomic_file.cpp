#include "io/atomic_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/output_target.h"
#include "io/temp_registry.h"

namespace {

// Six letters or digits that are unlikely to be taken; O_EXCL settles the rest.
std::string TempSuffix() {
  static uint64_t state = [] {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 20) ^
           (static_cast<uint64_t>(::getpid()) << 40);
  }();
  constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  state += 0x9E3779B97F4A7C15u;  // splitmix64
  uint64_t bits = state;
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
  bits ^= bits >> 31;
  std::string suffix(6, 'x');
  for (char& c : suffix) {
    c = kLetters[bits % kLetters.size()];
    bits /= kLetters.size();
  }
  return suffix;
}

}  // namespace

AtomicFile::AtomicFile(std::string path, mode_t mode) : path_(std::move(path)), mode_(mode) {}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open() {
  // O_EXCL: never write through a file someone else placed there. The name is registered
  // before the file exists, so a signal never finds an unregistered temporary.
  const std::string folder = FolderOf(path_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath_ = folder;
    tempPath_.append(kTempPrefix).append(TempSuffix());
    slot_ = temp_registry::Remember(tempPath_.c_str());
    fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ >= 0) break;
    temp_registry::Forget(slot_);  // leaves errno alone
    slot_ = -1;
    tempPath_.clear();  // not ours
    if (errno != EEXIST) break;
  }
  // The file keeps its permission bits; the owner may always write the temporary.
  if (fd_ >= 0 && ::fchmod(fd_, mode_) == 0) return true;
  error_ = errno;
  Discard();
  return false;
}

bool AtomicFile::Write(std::string_view bytes) {
  return fd_ >= 0 && error_ == 0 && WriteAll(fd_, bytes, error_);
}

bool AtomicFile::Commit() {
  if (fd_ < 0 || error_ != 0) return false;
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 || std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    error_ = errno;
    return false;
  }
  // Forgotten only once renamed: a signal in between unlinks a name that is gone.
  temp_registry::Forget(slot_);
  slot_ = -1;
  tempPath_.clear();
  return true;
}

void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  temp_registry::Forget(slot_);
  slot_ = -1;
  tempPath_.clear();
}

std::string AtomicFile::Reason() const { return std::strerror(error_); }

StreamFile::~StreamFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool StreamFile::Write(std::string_view bytes) {
  return fd_ >= 0 && error_ == 0 && WriteAll(fd_, bytes, error_);
}

bool StreamFile::Commit() {
  if (fd_ < 0) return false;
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 && error_ == 0) error_ = errno;
  return error_ == 0;
}

std::string StreamFile::Reason() const { return std::strerror(error_); }
