/*
 * Feeds standard input to the run from a file descriptor or from a string. On either source,
 * WaitForLine consumes up to and including the next newline, and ReadAll then takes whatever is
 * left.
 */
#include "driver/fd_input.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "io/file_system.h"

void FdInput::WaitForLine() {
  char c = 0;
  for (;;) {
    // One byte per read, so that nothing past the newline is consumed and ReadAll still sees the
    // rest of the input.
    const ssize_t got = ::read(fd_, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || c == '\n') return;
  }
}

bool FdInput::ReadAll(std::string& content, std::string& reason) {
  // Standard input may never end; it is bounded like any program file.
  return ReadToEnd(fd_, FileSystem::kMaxInputBytes, content, reason) == ReadResult::kRead;
}

void StringInput::WaitForLine() {
  const size_t lf = text_.find('\n', pos_);
  // Without a newline the whole rest is consumed, so a later ReadAll appends nothing.
  pos_ = lf == std::string::npos ? text_.size() : lf + 1;
}

bool StringInput::ReadAll(std::string& content, std::string&) {
  content.append(text_, pos_);
  pos_ = text_.size();
  return true;
}
