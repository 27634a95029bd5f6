// Failures of the 0.1 readers. Nothing below the loader catches them; the loader reports
// "Error near line N" and stops reading.
#pragma once
#include <stdexcept>
#include <string>

class ParseError : public std::runtime_error {
 public:
  explicit ParseError(const std::string& what) : std::runtime_error(what) {}
};

// Blocks nested past the supported depth. Besides the usual report the loader says why on
// standard error, since the line itself is well-formed.
class NestingTooDeep : public ParseError {
 public:
  NestingTooDeep() : ParseError("nesting too deep") {}
};
