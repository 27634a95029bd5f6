// Writes a file so that it is never left half-written: the bytes go to a temporary file
// beside it, which replaces the file only after a complete, checked write.
#pragma once
#include <string>
#include <string_view>
#include <sys/types.h>

#include "io/file_system.h"

class AtomicFile : public PendingFile {
 public:
  // The file at `path` (no symlink: the caller has followed them) gets the permission bits
  // `mode`.
  AtomicFile(std::string path, mode_t mode);
  ~AtomicFile() override;  // removes the temporary unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary; false with error() set when it cannot be created.
  bool Open();
  bool Write(std::string_view bytes) override;
  // Closes the temporary and renames it over the file; false with error() set on failure.
  bool Commit() override;
  std::string Reason() const override;
  int error() const { return error_; }

  // The start of every temporary's name; six letters or digits follow. Short, so any name
  // the folder accepts can be written.
  static constexpr std::string_view kTempPrefix = "korvane-tmp-";

 private:
  void Discard();

  std::string path_;
  mode_t mode_;
  std::string tempPath_;
  int fd_ = -1;
  int error_ = 0;
  int slot_ = -1;  // the temporary's entry in temp_registry; -1 for none
};

// Writes straight into a stream that cannot be replaced: a device, a FIFO, an inherited
// descriptor. What was written stays written, whatever fails later.
class StreamFile : public PendingFile {
 public:
  // Takes ownership of the open descriptor `fd`.
  explicit StreamFile(int fd) : fd_(fd) {}
  ~StreamFile() override;
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;

  bool Write(std::string_view bytes) override;
  // Closes the descriptor; false when a write or the close failed.
  bool Commit() override;
  std::string Reason() const override;
  bool Direct() const override { return true; }

 private:
  int fd_;
  int error_ = 0;
};
