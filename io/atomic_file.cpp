#include "io/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "io/temp_registry.h"

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open() {
  // O_EXCL with a process-unique name: never write through a file someone else placed there.
  // The name is registered before the file exists, so a signal never finds an unregistered
  // temporary; a name it finds that is not ours yet holds our pid, so a dead run left it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath_ = path_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    slot_ = temp_registry::Remember(tempPath_.c_str());
    fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
    temp_registry::Forget(slot_);  // leaves errno alone
    slot_ = -1;
    if (errno != EEXIST) break;
  }
  error_ = errno;
  tempPath_.clear();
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
