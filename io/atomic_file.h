// Writes a file so that it is never left half-written: the bytes go to a temporary file
// beside it, which replaces the file only after a complete, checked write.
#pragma once
#include <string>
#include <string_view>

#include "io/file_system.h"

class AtomicFile : public PendingFile {
 public:
  explicit AtomicFile(std::string path);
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

 private:
  void Discard();

  std::string path_;
  std::string tempPath_;
  int fd_ = -1;
  int error_ = 0;
  int slot_ = -1;  // the temporary's entry in temp_registry; -1 for none
};
