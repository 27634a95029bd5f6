// The reader's own failure: a malformed line, with the reason and the place in the line where
// the fault lies. Nothing below the loader catches it; the loader reports it and stops.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "text/quoted.h"

class ParseError : public std::runtime_error {
 public:
  // `at` is a view into the line being read whose start is the fault's place (an empty view
  // at the line's end for something missing); a default view means the whole line.
  ParseError(const std::string& reason, std::string_view at = {})
      : std::runtime_error(reason), at_(at) {}
  std::string_view At() const { return at_; }

 private:
  std::string_view at_;
};

