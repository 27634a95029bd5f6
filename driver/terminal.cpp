/*
 * Answers whether the locale's character set is UTF-8 and how many columns the terminal on
 * standard output has.
 */
#include "driver/terminal.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  std::string_view locale;
  for (const char* candidate : {lcAll, lcCtype, lang}) {
    if (candidate != nullptr && *candidate != '\0') {
      locale = candidate;
      break;
    }
  }
  // No dot means not UTF-8; this covers an unset or empty locale as well as C and POSIX.
  const size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = locale.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));  // "de_DE.UTF-8@euro"
  std::string folded;
  for (char c : codeset) {
    // Hyphens are dropped and ASCII capitals are lowered, so UTF-8, Utf-8 and utf8 all fold to
    // utf8.
    if (c != '-') folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return folded == "utf8";
}

bool EnvironmentIsUtf8() {
  return LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

int32_t StandardOutputColumns() {
  // The result is also 0 when the size query fails.
  if (isatty(STDOUT_FILENO) == 0) return 0;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}
