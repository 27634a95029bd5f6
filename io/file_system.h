// The files a run touches, behind one small interface: the real disk in the tool, a map in
// memory for the tests and the fuzzer. Every write replaces a file only once it is complete.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "io/line_writer.h"

// A file being written: bytes go somewhere temporary; Commit puts them in place at once.
// Destroyed without Commit, it leaves the old file as it was (unless it is Direct).
class PendingFile : public OutputSink {
 public:
  // False when the file could not be completed or put in place; Reason() says why.
  virtual bool Commit() = 0;
  virtual std::string Reason() const = 0;
  // True when the bytes reach their place as they are written (a device, a FIFO), so a file
  // left without Commit is not undone.
  virtual bool Direct() const { return false; }
};

// What a read came to. The reason says why it did not.
enum class ReadResult {
  kRead,
  kFailed,
  // Refused once it held more than the input limit (a device or endless pipe included).
  kTooLarge,
};

// Input taken piece by piece, so a reader holds only what it has not used yet. Never more
// than the input limit is handed out: the read that would pass it is refused.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Puts the next bytes, at most `capacity` (at least 1) of them, at `into` and sets `got` to
  // their number, 0 only at the end. Otherwise kFailed or kTooLarge with the reason; a file
  // that could not be opened, or was refused for its size, says so at its first read.
  virtual ReadResult Read(char* into, size_t capacity, size_t& got, std::string& reason) = 0;
  // How many bytes the source expects to hand out (a regular file's size); 0 when unknown or
  // when it refuses them all.
  virtual size_t ExpectedSize() const { return 0; }
};

// Text already in memory, handed out in pieces as large as the reader asks for, without a
// copy of the whole; the text must outlive the source.
class TextSource : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  ReadResult Read(char* into, size_t capacity, size_t& got, std::string& reason) override;
  size_t ExpectedSize() const override { return text_.size(); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// A program file that could not be read, from the start or part way, or was refused for its
// size; the load it belonged to has stopped.
struct SourceUnreadable {
  std::string reason;
  bool tooLarge = false;
};

// What a path names, so that two spellings of one file compare equal: an existing file by its
// device and inode (symlinks followed); a file yet to be created by its folder's resolved path
// and its name. A device, FIFO or socket is written as a stream and equals nothing.
struct FileIdentity {
  enum class Kind { kExisting, kToCreate, kSpecial } kind = Kind::kSpecial;
  uint64_t device = 0;
  uint64_t inode = 0;
  std::string path;  // kToCreate only

  bool SameFileAs(const FileIdentity& other) const {
    return kind != Kind::kSpecial && kind == other.kind && device == other.device &&
           inode == other.inode && path == other.path;
  }
};

class FileSystem {
 public:
  // Input files above this size are refused; it also keeps every line number of a program
  // below 2^31.
  static constexpr size_t kMaxInputBytes = 2'000'000'000;

  virtual ~FileSystem() = default;
  // False only when there is certainly no such file; a file we may not look at exists.
  virtual bool Exists(const std::string& path) = 0;
  // The file to be read piece by piece; never null (see ByteSource::Read for failures).
  virtual std::unique_ptr<ByteSource> OpenForReading(const std::string& path) = 0;
  // The whole file, never holding more than the input limit.
  ReadResult ReadWhole(const std::string& path, std::string& content, std::string& reason);
  // Starts writing `path`; null with the reason when even that fails.
  virtual std::unique_ptr<PendingFile> Create(const std::string& path, std::string& reason) = 0;
  // What `path` names now (see FileIdentity).
  virtual FileIdentity Identify(const std::string& path) = 0;
};

// The reason given for a file refused for its size.
std::string TooLargeReason(size_t maxInputBytes);

// A source whose every read fails with `result` and `reason`: a file that cannot be opened.
std::unique_ptr<ByteSource> FailingSource(ReadResult result, std::string reason);

// Reads `source` to its end into `content`; kFailed or kTooLarge with the reason as the
// source gave it.
ReadResult ReadToEnd(ByteSource& source, std::string& content, std::string& reason);

// Reads the open descriptor `fd` to its end into `content`, refusing it (kTooLarge, with the
// reason) once it holds more than `limit` bytes: a device or an endless pipe stops there too.
ReadResult ReadToEnd(int fd, size_t limit, std::string& content, std::string& reason);

// Writes `bytes` as the whole new content of `path`; false with the reason on failure.
bool WriteWholeFile(FileSystem& files, const std::string& path, const TextBlocks& text,
                    std::string& reason);

// The real files, relative to the current directory. Create writes where the path leads: a
// symlink's final target is replaced and the link stays; a device, a FIFO or a standard stream
// named as a file (/dev/stdout) is written directly, never replaced.
class DiskFileSystem : public FileSystem {
 public:
  explicit DiskFileSystem(size_t maxInputBytes = kMaxInputBytes)
      : maxInputBytes_(maxInputBytes) {}
  bool Exists(const std::string& path) override;
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override;
  std::unique_ptr<PendingFile> Create(const std::string& path, std::string& reason) override;
  FileIdentity Identify(const std::string& path) override;

 private:
  size_t maxInputBytes_;
};

// Files as strings in a map; for tests and the fuzzer. Paths are taken as they are written.
class MemoryFileSystem : public FileSystem {
 public:
  bool Exists(const std::string& path) override;
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override;
  std::unique_ptr<PendingFile> Create(const std::string& path, std::string& reason) override;
  // By the path's lexical normal form: the map has no links.
  FileIdentity Identify(const std::string& path) override;

  std::map<std::string, std::string> files;
  size_t maxInputBytes = kMaxInputBytes;
  // Paths whose reading or writing fails with this reason, as a disk error would.
  std::map<std::string, std::string> failures;
};
