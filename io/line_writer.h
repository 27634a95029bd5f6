// The one line writer: buffered text output to a sink, each line ended by the writer's line
// end. The console, the 2.0 program files and the tests' in-memory captures all use it.
#pragma once
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// Where buffered bytes go. Write returns false when the bytes could not be stored.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual bool Write(std::string_view bytes) = 0;
  // Why the last write failed.
  virtual std::string Reason() const { return {}; }
};

// Keeps text as the blocks it arrives in, so a large text is never copied to grow it; for
// text that is produced once and written to several places.
class TextBlocks : public OutputSink {
 public:
  bool Write(std::string_view bytes) override {
    try {
      blocks.emplace_back(bytes);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  // Writes every block to `sink`; false at the first failed write.
  bool WriteTo(OutputSink& sink) const {
    for (const std::string& block : blocks) {
      if (!sink.Write(block)) return false;
    }
    return true;
  }
  std::string Joined() const;

  std::vector<std::string> blocks;
};

// Hands every write to each of several sinks, so one text is produced once for all of them.
// A sink that fails is left out from then on (it remembers why); the copies fail only
// when every sink has.
class CopiesSink : public OutputSink {
 public:
  void Add(OutputSink& sink) { sinks_.push_back({&sink, true}); }
  bool Write(std::string_view bytes) override {
    bool anyOk = false;
    for (Target& target : sinks_) {
      if (target.ok) target.ok = target.sink->Write(bytes);
      anyOk = anyOk || target.ok;
    }
    return anyOk;
  }

 private:
  struct Target {
    OutputSink* sink;
    bool ok;
  };
  std::vector<Target> sinks_;
};

// Drops everything: the console of a run whose progress lines nobody reads.
class NullSink : public OutputSink {
 public:
  bool Write(std::string_view) override { return true; }
};

// Collects everything in memory. Running out of memory is a failed write like any other,
// so a LineWriter flushing into it from its destructor never throws.
class StringSink : public OutputSink {
 public:
  bool Write(std::string_view bytes) override {
    try {
      text.append(bytes);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  std::string text;
};

// Writes all of `bytes` to `fd`, retrying short and interrupted writes; false with `error`
// set to errno when a write fails.
bool WriteAll(int fd, std::string_view bytes, int& error);

// Writes to an open file descriptor, retrying short writes. Remembers the first error.
class FdSink : public OutputSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  bool Write(std::string_view bytes) override;
  std::string Reason() const override;
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

// Text written in place into a line writer's buffer, where LineWriter::Room made space for it:
// a line, or a part of one, is formatted with no copy in between. The caller reserved enough.
class TextCursor {
 public:
  TextCursor(char* at, bool crLf) : at_(at), crLf_(crLf) {}
  // The most bytes a number or a line end takes.
  static constexpr size_t kNumberRoom = 11;
  static constexpr size_t kLineEndRoom = 2;

  TextCursor& Put(std::string_view text) {
    CopyInto(at_, text);
    at_ += text.size();
    return *this;
  }
  TextCursor& Put(char c) {
    *at_++ = c;
    return *this;
  }
  TextCursor& PutInt(int32_t value);
  // Lower-case hexadecimal of the value.
  TextCursor& PutHex(uint32_t value);
  TextCursor& EndLine() {
    if (crLf_) *at_++ = '\r';
    *at_++ = '\n';
    return *this;
  }
  char* at() const { return at_; }

 private:
  // Most pieces of a line are a few bytes: copied here with two overlapping moves, where a
  // call to memcpy would cost more than the copy.
  static void CopyInto(char* to, std::string_view text) {
    const size_t size = text.size();
    const char* const from = text.data();
    if (size > 16) {
      std::memcpy(to, from, size);
    } else if (size >= 8) {
      Move<8>(to, from);
      Move<8>(to + size - 8, from + size - 8);
    } else if (size >= 4) {
      Move<4>(to, from);
      Move<4>(to + size - 4, from + size - 4);
    } else if (size != 0) {
      to[0] = from[0];
      to[size / 2] = from[size / 2];
      to[size - 1] = from[size - 1];
    }
  }
  template <size_t kBytes>
  static void Move(char* to, const char* from) {
    char bytes[kBytes];
    std::memcpy(bytes, from, kBytes);
    std::memcpy(to, bytes, kBytes);
  }

  char* at_;
  bool crLf_;
};

class LineWriter {
 public:
  enum class LineEnd { kCrLf, kLf };

  explicit LineWriter(OutputSink& sink, LineEnd lineEnd = LineEnd::kCrLf)
      : sink_(sink), crLf_(lineEnd == LineEnd::kCrLf), buffer_(new char[kCapacity]),
        unwindingAtStart_(std::uncaught_exceptions()) {}
  // While an exception unwinds, the output it interrupts is abandoned: a sink that allocates
  // could throw again from here and end the process before the failure is reported.
  ~LineWriter() {
    if (std::uncaught_exceptions() == unwindingAtStart_) Flush();
  }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Space for `size` bytes at the end of the buffer, to format a line or a part of one in
  // place; Advance then keeps what was written. A part longer than the buffer grows it.
  TextCursor Room(size_t size) {
    if (size > capacity_ - used_) MakeRoom(size);
    return TextCursor(buffer_.get() + used_, crLf_);
  }
  LineWriter& Advance(const TextCursor& written) {
    used_ = static_cast<size_t>(written.at() - buffer_.get());
    return *this;
  }

  // Text without a line end; the next output continues the same line.
  LineWriter& Put(std::string_view text) { return Advance(Room(text.size()).Put(text)); }
  LineWriter& Put(char c) { return Advance(Room(1).Put(c)); }
  LineWriter& PutInt(int32_t value) {
    return Advance(Room(TextCursor::kNumberRoom).PutInt(value));
  }
  // Lower-case hexadecimal of the value's 32-bit pattern, zero-filled to `minDigits`.
  LineWriter& PutHex(uint32_t value, int minDigits = 1);
  LineWriter& EndLine() { return Advance(Room(TextCursor::kLineEndRoom).EndLine()); }
  LineWriter& Line(std::string_view text) { return Put(text).EndLine(); }

  // Hands the buffered bytes to the sink; false once any write has failed.
  bool Flush();
  bool ok() const { return ok_; }

 private:
  static constexpr size_t kCapacity = size_t{1} << 18;
  // Flushes, and grows the buffer for a part longer than it.
  void MakeRoom(size_t size);

  OutputSink& sink_;
  bool crLf_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = kCapacity;
  size_t used_ = 0;
  bool ok_ = true;
  int unwindingAtStart_;
};
