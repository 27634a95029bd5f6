/*
 * Builds JSON tokens for the live answers: strings through the diagnostics' JSON writer, whole
 * numbers as integers, other doubles in to_chars' shortest round-tripping form.
 */
#include "live/json_text.h"

#include <charconv>
#include <cstdint>

#include "io/json_writer.h"

std::string JsonString(std::string_view text) {
  std::string json;
  AppendJsonString(json, text);
  return json;
}

std::string JsonNumber(double value) {
  if (value == static_cast<double>(static_cast<int64_t>(value))) {
    return std::to_string(static_cast<int64_t>(value));
  }
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}
