#include "io/line_writer.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <unistd.h>

bool WriteAll(int fd, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool FdSink::Write(std::string_view bytes) {
  return error_ == 0 && WriteAll(fd_, bytes, error_);
}

std::string FdSink::Reason() const { return std::strerror(error_); }

std::string TextBlocks::Joined() const {
  size_t size = 0;
  for (const std::string& block : blocks) size += block.size();
  std::string text;
  text.reserve(size);
  for (const std::string& block : blocks) text.append(block);
  return text;
}

LineWriter& LineWriter::PutInt(int32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return Put(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

LineWriter& LineWriter::PutHex(uint32_t value, int minDigits) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
  const int count = static_cast<int>(result.ptr - digits);
  for (int i = count; i < minDigits; ++i) Put('0');
  return Put(std::string_view(digits, static_cast<size_t>(count)));
}

LineWriter& LineWriter::PutLarge(std::string_view text) {
  Flush();
  if (text.size() >= kCapacity) {
    if (ok_ && !sink_.Write(text)) ok_ = false;
    return *this;
  }
  std::memcpy(buffer_.get(), text.data(), text.size());
  used_ = text.size();
  return *this;
}

bool LineWriter::Flush() {
  if (used_ != 0) {
    if (ok_ && !sink_.Write(std::string_view(buffer_.get(), used_))) ok_ = false;
    used_ = 0;
  }
  return ok_;
}
