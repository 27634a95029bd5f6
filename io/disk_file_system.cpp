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

namespace {

// Pieces of an input of unknown size start at the first size and double up to the last.
constexpr size_t kFirstPiece = size_t{1} << 16;
constexpr size_t kLargestPiece = size_t{1} << 26;

// Fills `piece` from the descriptor; false with the reason on a read error. `filled` is how
// much of it holds data: less than its size only at the end of the input.
bool Fill(int fd, std::string& piece, size_t& filled, std::string& reason) {
  filled = 0;
  while (filled < piece.size()) {
    const ssize_t got = ::read(fd, piece.data() + filled, piece.size() - filled);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      return false;
    }
    filled += static_cast<size_t>(got);
  }
  return true;
}

// Reads the open descriptor to its end into `content`, refusing it as soon as it holds one
// byte more than `limit`: a device or an endless pipe stops there too. A file of known size
// is read in one piece of that size plus a spare byte that shows its end; anything else
// (a pipe, a device, a file that grows) in pieces joined at the end, so no piece is copied
// while reading and a refused input was never held twice.
ReadResult ReadPieces(int fd, size_t limit, std::string& content, std::string& reason) {
  struct stat info {};
  size_t expected = 0;
  if (::fstat(fd, &info) == 0 && info.st_size > 0) expected = static_cast<size_t>(info.st_size);
  if (expected > limit) return ReadResult::kTooLarge;
  std::vector<std::string> pieces;
  size_t total = 0;
  size_t pieceSize = expected > 0 ? expected + 1 : kFirstPiece;
  for (;;) {
    std::string& piece = pieces.emplace_back(std::min(pieceSize, limit + 1 - total), '\0');
    size_t filled = 0;
    if (!Fill(fd, piece, filled, reason)) return ReadResult::kFailed;
    total += filled;
    if (total > limit) return ReadResult::kTooLarge;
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

}  // namespace

ReadResult ReadToEnd(int fd, size_t limit, std::string& content, std::string& reason) {
  const ReadResult result = ReadPieces(fd, limit, content, reason);
  if (result == ReadResult::kTooLarge) reason = TooLargeReason(limit);
  return result;
}

bool DiskFileSystem::Exists(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return status.type() != std::filesystem::file_type::not_found;
}

ReadResult DiskFileSystem::ReadWhole(const std::string& path, std::string& content,
                                     std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return ReadResult::kFailed;
  }
  const ReadResult result = ReadToEnd(fd, maxInputBytes_, content, reason);
  ::close(fd);
  return result;
}

std::unique_ptr<PendingFile> DiskFileSystem::Create(const std::string& path, std::string& reason) {
  auto file = std::make_unique<AtomicFile>(path);
  if (!file->Open()) {
    reason = file->Reason();
    return nullptr;
  }
  return file;
}
