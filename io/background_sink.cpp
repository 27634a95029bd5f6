#include "io/background_sink.h"

#include <utility>

BackgroundSink::BackgroundSink(OutputSink& target) : target_(target) {
  worker_ = std::thread([this] { Run(); });
}

BackgroundSink::~BackgroundSink() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

bool BackgroundSink::Write(std::string_view bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < kMaxQueued || failed_; });
  if (failed_) return false;
  std::string chunk;
  if (!spare_.empty()) {
    chunk = std::move(spare_.back());
    spare_.pop_back();
  }
  chunk.assign(bytes);
  queue_.push_back(std::move(chunk));
  lock.unlock();
  changed_.notify_all();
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
    std::string chunk = std::move(queue_.front());
    queue_.erase(queue_.begin());
    writing_ = true;
    lock.unlock();
    const bool written = failed_ ? false : target_.Write(chunk);
    lock.lock();
    writing_ = false;
    if (!written) failed_ = true;
    chunk.clear();
    spare_.push_back(std::move(chunk));
    changed_.notify_all();
  }
}
