// Writes to another sink on a thread of its own, so that producing output and the kernel's
// copying of it overlap. Chunks reach the target in order; the first failure is kept.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "io/line_writer.h"

class BackgroundSink : public OutputSink {
 public:
  explicit BackgroundSink(OutputSink& target);
  ~BackgroundSink() override;
  BackgroundSink(const BackgroundSink&) = delete;
  BackgroundSink& operator=(const BackgroundSink&) = delete;

  // Queues a copy of the bytes; waits while the queue is full. False once the target failed.
  bool Write(std::string_view bytes) override;
  // Waits until every queued byte reached the target; false if any write failed.
  bool Finish();

 private:
  static constexpr size_t kMaxQueued = 8;  // chunks waiting; bounds the memory held here

  void Run();

  OutputSink& target_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> queue_;  // chunks in order; front is written next
  std::vector<std::string> spare_;  // emptied chunks, reused to avoid allocations
  bool writing_ = false;
  bool closing_ = false;
  bool failed_ = false;
  std::thread worker_;
};
