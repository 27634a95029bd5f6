#include "reader/line_reader.h"

#include <cstring>

#include "text/utf8.h"

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}

LineReader::LineReader(std::string content, LineWriter& console, std::string sourceName)
    : console_(console), sourceName_(std::move(sourceName)) {
  if (IsValidUtf8(content)) {
    content_ = std::move(content);
  } else {
    content_.reserve(content.size() + content.size() / 8);
    AppendRepairedUtf8(content, content_);
  }
  if (std::string_view(content_).starts_with(kByteOrderMark)) pos_ = kByteOrderMark.size();
}

bool LineReader::ReadLine(std::string_view& line) {
  if (pos_ >= content_.size()) return false;
  // The next LF is remembered: a text with CR-only line ends would otherwise be searched to
  // its end for every line.
  if (nextLf_ == kUnknown || nextLf_ < pos_) {
    const void* lf = std::memchr(content_.data() + pos_, '\n', content_.size() - pos_);
    nextLf_ = lf ? static_cast<size_t>(static_cast<const char*>(lf) - content_.data()) : content_.size();
  }
  const char* start = content_.data() + pos_;
  const size_t lfAt = nextLf_ - pos_;
  const void* cr = std::memchr(start, '\r', lfAt);
  const size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - start) : lfAt;
  line = std::string_view(start, end);
  size_t next = pos_ + end;
  if (next < content_.size() && content_[next] == '\r') ++next;
  if (next < content_.size() && content_[next] == '\n') ++next;
  pos_ = next;
  return true;
}
