// The one line writer: buffered text output to a sink, each line ended by the writer's line
// end. The console, the 2.0 program files and the tests' in-memory captures all use it.
#pragma once
#include <cstdint>
#include <cstring>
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

class LineWriter {
 public:
  enum class LineEnd { kCrLf, kLf };

  explicit LineWriter(OutputSink& sink, LineEnd lineEnd = LineEnd::kCrLf)
      : sink_(sink), crLf_(lineEnd == LineEnd::kCrLf), buffer_(new char[kCapacity]) {}
  ~LineWriter() { Flush(); }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Text without a line end; the next output continues the same line.
  LineWriter& Put(std::string_view text) {
    if (text.size() > kCapacity - used_) return PutLarge(text);
    // An empty view may carry a null pointer, which memcpy must not be given.
    if (text.empty()) return *this;
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
    return *this;
  }
  LineWriter& Put(char c) {
    if (used_ == kCapacity) Flush();
    buffer_[used_++] = c;
    return *this;
  }
  LineWriter& PutInt(int32_t value);
  // Lower-case hexadecimal of the value's 32-bit pattern, zero-filled to `minDigits`.
  LineWriter& PutHex(uint32_t value, int minDigits = 1);
  // Millions of lines end here, so the one or two bytes are stored without a copy call.
  LineWriter& EndLine() {
    if (kCapacity - used_ < 2) Flush();
    if (crLf_) buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
    return *this;
  }
  LineWriter& Line(std::string_view text) { return Put(text).EndLine(); }

  // Hands the buffered bytes to the sink; false once any write has failed.
  bool Flush();
  bool ok() const { return ok_; }

 private:
  static constexpr size_t kCapacity = size_t{1} << 18;
  // Text that does not fit what is left of the buffer.
  LineWriter& PutLarge(std::string_view text);

  OutputSink& sink_;
  bool crLf_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool ok_ = true;
};
