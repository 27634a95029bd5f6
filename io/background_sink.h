// Writes to another sink on a thread of its own, so that producing output and the kernel's
// copying of it overlap. Chunks reach the target in order; the first failure is kept.
#pragma once
#include <condition_variable>
#include <deque>
#include <memory>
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

  // Queue the bytes (a copy, or the block itself, swapped for a spare one); wait while the
  // queue is full. False once the target failed.
  bool Write(std::string_view bytes) override;
  bool WriteBlock(std::unique_ptr<char[]>& block, size_t size, size_t capacity) override;
  // Waits until every queued byte reached the target; false if any write failed.
  bool Finish();

 private:
  static constexpr size_t kMaxQueued = 8;  // chunks waiting; bounds the memory held here

  struct Chunk {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    size_t capacity = 0;  // 0: not reused
  };

  // Waits for room in the queue; false when the target has failed.
  bool WaitForRoom(std::unique_lock<std::mutex>& lock);
  // A spare buffer of `capacity` bytes, or a new one.
  std::unique_ptr<char[]> TakeSpare(size_t capacity);
  void Enqueue(std::unique_lock<std::mutex>& lock, Chunk chunk);
  void Run();

  OutputSink& target_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Chunk> queue_;  // in order; the front is written next
  std::vector<Chunk> spare_;  // written chunks, reused to avoid allocations
  bool writing_ = false;
  bool closing_ = false;
  bool failed_ = false;
  std::thread worker_;
};
