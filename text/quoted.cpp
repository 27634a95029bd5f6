/*
 * Wraps text in double quotes; quotes inside it stay unescaped.
 */
#include "text/quoted.h"

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted.append(text).append("\"");
  return quoted;
}
