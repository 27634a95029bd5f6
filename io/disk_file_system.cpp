#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "io/atomic_file.h"
#include "io/file_system.h"
#include "io/output_target.h"

namespace {

namespace fs = std::filesystem;

// Pieces of an input of unknown size start at the first size and double up to the last.
constexpr size_t kFirstPiece = size_t{1} << 16;
constexpr size_t kLargestPiece = size_t{1} << 26;

// An open descriptor, read up to one byte past the limit: that byte is what shows an input
// too large, and a device or an endless pipe stops there too. A regular file announces its
// size, so one above the limit is refused before anything is read.
class DescriptorSource : public ByteSource {
 public:
  // `owned`: the descriptor is closed with the source.
  DescriptorSource(int fd, size_t limit, bool owned) : fd_(fd), limit_(limit), owned_(owned) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) expected_ = static_cast<size_t>(info.st_size);
  }
  ~DescriptorSource() override {
    if (owned_) ::close(fd_);
  }
  DescriptorSource(const DescriptorSource&) = delete;
  DescriptorSource& operator=(const DescriptorSource&) = delete;

  ReadResult Read(char* into, size_t capacity, size_t& got, std::string& reason) override {
    got = 0;
    if (expected_ > limit_ || total_ > limit_) {
      reason = TooLargeReason(limit_);
      return ReadResult::kTooLarge;
    }
    const size_t wanted = std::min(capacity, limit_ + 1 - total_);
    ssize_t read = 0;
    do {
      read = ::read(fd_, into, wanted);
    } while (read < 0 && errno == EINTR);
    if (read < 0) {
      reason = std::strerror(errno);
      return ReadResult::kFailed;
    }
    total_ += static_cast<size_t>(read);
    if (total_ > limit_) {
      reason = TooLargeReason(limit_);
      return ReadResult::kTooLarge;
    }
    got = static_cast<size_t>(read);
    return ReadResult::kRead;
  }
  size_t ExpectedSize() const override { return expected_ > limit_ ? 0 : expected_; }

 private:
  int fd_;
  size_t limit_;
  bool owned_;
  size_t expected_ = 0;
  size_t total_ = 0;
};

// Fills `piece` from the source; `filled` is how much of it holds data: less than its size
// only at the end of the input.
ReadResult Fill(ByteSource& source, std::string& piece, size_t& filled, std::string& reason) {
  filled = 0;
  while (filled < piece.size()) {
    size_t got = 0;
    const ReadResult result = source.Read(piece.data() + filled, piece.size() - filled, got, reason);
    if (result != ReadResult::kRead) return result;
    if (got == 0) break;
    filled += got;
  }
  return ReadResult::kRead;
}

}  // namespace

// An input of announced size is read in one piece of that size plus a spare byte that shows
// its end; anything else (a pipe, a device, a file that grows) in pieces joined at the end,
// so no piece is copied while reading and a refused input was never held twice.
ReadResult ReadToEnd(ByteSource& source, std::string& content, std::string& reason) {
  const size_t expected = source.ExpectedSize();
  std::vector<std::string> pieces;
  size_t total = 0;
  size_t pieceSize = expected > 0 ? expected + 1 : kFirstPiece;
  for (;;) {
    std::string& piece = pieces.emplace_back(pieceSize, '\0');
    size_t filled = 0;
    const ReadResult result = Fill(source, piece, filled, reason);
    if (result != ReadResult::kRead) return result;
    total += filled;
    if (filled < piece.size()) {
      piece.resize(filled);
      break;
    }
    pieceSize = std::clamp(pieceSize * 2, kFirstPiece, kLargestPiece);
  }
  if (pieces.size() == 1) {
    content = std::move(pieces.front());
    return ReadResult::kRead;
  }
  content.reserve(total);
  for (std::string& piece : pieces) {
    content.append(piece);
    std::string().swap(piece);  // each piece is given back once copied
  }
  return ReadResult::kRead;
}

ReadResult ReadToEnd(int fd, size_t limit, std::string& content, std::string& reason) {
  DescriptorSource source(fd, limit, false);
  return ReadToEnd(source, content, reason);
}

ReadResult FileSystem::ReadWhole(const std::string& path, std::string& content,
                                 std::string& reason) {
  return ReadToEnd(*OpenForReading(path), content, reason);
}

bool DiskFileSystem::Exists(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return status.type() != std::filesystem::file_type::not_found;
}

std::unique_ptr<ByteSource> DiskFileSystem::OpenForReading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FailingSource(ReadResult::kFailed, std::strerror(errno));
  return std::make_unique<DescriptorSource>(fd, maxInputBytes_, true);
}

namespace {

// The permission bits a new file gets, as open(..., 0666) would give it.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::unique_ptr<PendingFile> OpenStream(const OutputTarget& target, std::string& reason) {
  const int fd = target.kind == OutputTarget::Kind::kDescriptor
                     ? ::fcntl(target.fd, F_DUPFD_CLOEXEC, 3)
                     : ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<StreamFile>(fd);
}

}  // namespace

std::unique_ptr<PendingFile> DiskFileSystem::Create(const std::string& path, std::string& reason) {
  OutputTarget target;
  if (const int error = FindOutputTarget(path, target); error != 0) {
    reason = std::strerror(error);
    return nullptr;
  }
  if (target.kind != OutputTarget::Kind::kReplace) return OpenStream(target, reason);
  // Replacing needs only the folder's permission; a file the user may not write is refused
  // as opening it would be.
  if (target.exists && ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  auto file = std::make_unique<AtomicFile>(target.path, target.exists ? target.mode : NewFileMode());
  if (!file->Open()) {
    reason = file->Reason();
    return nullptr;
  }
  return file;
}

FileIdentity DiskFileSystem::Identify(const std::string& path) {
  FileIdentity identity;
  OutputTarget target;
  const int error = FindOutputTarget(path, target);
  if (error == 0 && target.kind != OutputTarget::Kind::kReplace) return identity;
  if ((error == 0 || error == EISDIR) && target.exists) {
    identity.kind = FileIdentity::Kind::kExisting;
    identity.device = target.device;
    identity.inode = target.inode;
    return identity;
  }
  // Not there yet: its folder, resolved, and its name.
  identity.kind = FileIdentity::Kind::kToCreate;
  const std::string& spelled = error == 0 ? target.path : path;
  const std::string folder = FolderOf(spelled);
  std::error_code failed;
  fs::path resolved = fs::canonical(folder.empty() ? "." : folder, failed);
  if (failed) resolved = fs::absolute(folder.empty() ? "." : folder, failed).lexically_normal();
  identity.path = (resolved / spelled.substr(folder.size())).string();
  return identity;
}
