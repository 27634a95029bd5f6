// A small JSON reader for the tests, written apart from the writer it checks: a value tree
// (null, bool, number, string, array, object) from text, or a failure with where it is.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct JsonValue {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject } type = Type::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  // Members in the order written, so a test can check that no member is missing or extra.
  std::vector<std::pair<std::string, JsonValue>> members;

  // The member `name` of an object; throws when there is none.
  const JsonValue& operator[](const std::string& name) const;
  const JsonValue& operator[](size_t index) const;
  bool Has(const std::string& name) const;
  std::vector<std::string> Keys() const;
  int64_t Int() const;
};

// The value of the whole of `text`; throws std::runtime_error for text that is not JSON.
JsonValue ParseJson(const std::string& text);
