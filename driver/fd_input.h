// Standard input read straight from its file descriptor.
#pragma once
#include "driver/run.h"

class FdInput : public InputSource {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  void WaitForLine() override;
  bool ReadAll(std::string& content, std::string& reason) override;

 private:
  int fd_;
};

// Standard input given as text; for tests and the fuzzer.
class StringInput : public InputSource {
 public:
  explicit StringInput(std::string text = {}) : text_(std::move(text)) {}
  void WaitForLine() override;
  bool ReadAll(std::string& content, std::string& reason) override;

 private:
  std::string text_;
  size_t pos_ = 0;
};
