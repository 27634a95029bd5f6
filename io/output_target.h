// Where writing an output path leads on the disk: the file at the end of its symlinks, to be
// replaced, or a stream (a device, a FIFO, a standard stream named as a file) to write into.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>

struct OutputTarget {
  enum class Kind {
    kReplace,     // a regular file, or none yet: replaced or created at `path`
    kStream,      // a device, FIFO or socket: opened at `path` and written directly
    kDescriptor,  // /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N: descriptor `fd`
  } kind = Kind::kReplace;
  std::string path;     // kReplace: the last link's target, or the path itself; else as given
  bool exists = false;  // kReplace: a file is there now
  mode_t mode = 0;      // kReplace: the existing file's permission bits
  uint64_t device = 0;  // when it exists: what it is
  uint64_t inode = 0;
  int fd = -1;          // kDescriptor
};

// Finds where `path` leads, following symlinks; 0, or the errno that stops it (a loop of
// links, a folder that cannot be searched).
int FindOutputTarget(const std::string& path, OutputTarget& target);

// The folder part of `path` with its final '/', or "" for a name alone.
std::string FolderOf(const std::string& path);
