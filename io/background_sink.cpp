/*
 * Producers queue chunks under mutex_ and wait while eight are queued. The worker in Run pops the
 * front chunk, writes it outside the lock, then notifies changed_, which wakes both producers and
 * Finish. After the first failed write, failed_ stays set: producers are refused, and chunks still
 * queued are dropped unwritten.
 */
#include "io/background_sink.h"

#include <cstring>
#include <utility>

BackgroundSink::BackgroundSink(OutputSink& target) : target_(target) {
  worker_ = std::thread([this] { Run(); });
}

// Run drains the queue before it returns, so the join waits for every queued chunk.
BackgroundSink::~BackgroundSink() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

bool BackgroundSink::WaitForRoom(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return queue_.size() < kMaxQueued || failed_; });
  return !failed_;
}

// Reuses only a buffer of equal capacity; otherwise it allocates a new one.
std::unique_ptr<char[]> BackgroundSink::TakeSpare(size_t capacity) {
  for (size_t i = 0; i < spare_.size(); ++i) {
    if (spare_[i].capacity != capacity) continue;
    std::unique_ptr<char[]> bytes = std::move(spare_[i].bytes);
    spare_.erase(spare_.begin() + static_cast<std::ptrdiff_t>(i));
    return bytes;
  }
  return std::unique_ptr<char[]>(new char[capacity]);
}

void BackgroundSink::Enqueue(std::unique_lock<std::mutex>& lock, Chunk chunk) {
  queue_.push_back(std::move(chunk));
  lock.unlock();
  changed_.notify_all();
}

bool BackgroundSink::Write(std::string_view bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!WaitForRoom(lock)) return false;
  // Odd-sized text is rare (a line longer than a writer's buffer): copied, not kept for reuse.
  Chunk chunk{std::unique_ptr<char[]>(new char[bytes.size()]), bytes.size(), 0};
  if (!bytes.empty()) std::memcpy(chunk.bytes.get(), bytes.data(), bytes.size());
  Enqueue(lock, std::move(chunk));
  return true;
}

// The caller's block is swapped for a spare of the same capacity, so the caller keeps a buffer to
// fill while the old one waits.
bool BackgroundSink::WriteBlock(std::unique_ptr<char[]>& block, size_t size, size_t capacity) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!WaitForRoom(lock)) return false;
  Chunk chunk{std::move(block), size, capacity};
  block = TakeSpare(capacity);
  Enqueue(lock, std::move(chunk));
  return true;
}

bool BackgroundSink::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return (queue_.empty() && !writing_) || failed_; });
  return !failed_;
}

void BackgroundSink::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
    if (queue_.empty()) return;  // closing, and everything written
    Chunk chunk = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    // Read under the lock: once a write has failed, later chunks leave the queue without being
    // written.
    const bool skip = failed_;
    lock.unlock();
    const bool written = !skip && target_.Write(std::string_view(chunk.bytes.get(), chunk.size));
    lock.lock();
    writing_ = false;
    if (!written) failed_ = true;
    // Only reusable blocks are kept, at most nine, since the size is checked before the push.
    if (chunk.capacity != 0 && spare_.size() <= kMaxQueued) spare_.push_back(std::move(chunk));
    changed_.notify_all();
  }
}
