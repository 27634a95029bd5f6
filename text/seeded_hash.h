// Interim: replaced by the keyed hash of the bench branch.
#pragma once
#include <cstddef>
#include <functional>
#include <string_view>
struct SeededHash {
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
