/*
 * Holds output in one buffer that Room lends as a TextCursor and Advance takes back, handing the
 * bytes to the sink at Flush and whenever a part no longer fits; FdSink and WriteAll carry bytes
 * to a descriptor.
 */
#include "io/line_writer.h"

#include <algorithm>
#include <bit>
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
  // After the first error no write is tried again, so each later call fails and Reason keeps that
  // first error.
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

TextCursor& TextCursor::PutInt(int32_t value) {
  at_ = std::to_chars(at_, at_ + kNumberRoom, value).ptr;
  return *this;
}

TextCursor& TextCursor::PutHex(uint32_t value) {
  at_ = std::to_chars(at_, at_ + kNumberRoom, value, 16).ptr;
  return *this;
}

LineWriter& LineWriter::PutHex(uint32_t value, int minDigits) {
  // Example: 0x1f3 has bit width 9, so 3 digits; with minDigits 4 one zero is written before them.
  const int digits = value == 0 ? 1 : (std::bit_width(value) + 3) / 4;
  const int zeros = std::max(minDigits - digits, 0);
  TextCursor at = Room(static_cast<size_t>(zeros) + TextCursor::kNumberRoom);
  for (int i = 0; i < zeros; ++i) at.Put('0');
  return Advance(at.PutHex(value));
}

void LineWriter::MakeRoom(size_t size) {
  // The flush leaves the buffer empty, so swapping it for a larger one loses nothing; it stays at
  // that size afterwards.
  Flush();
  if (size <= capacity_) return;
  // A line part longer than the buffer (a name of megabytes): the buffer grows to hold it.
  buffer_ = std::make_unique_for_overwrite<char[]>(size);
  capacity_ = size;
}

bool LineWriter::Flush() {
  if (used_ != 0) {
    if (ok_ && !sink_.Write(std::string_view(buffer_.get(), used_))) ok_ = false;
    // The bytes are dropped even after a failure, so later output still finds room and Flush keeps
    // returning false.
    used_ = 0;
  }
  return ok_;
}
