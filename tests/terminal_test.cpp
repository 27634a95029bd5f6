// Whether the locale asks for UTF-8: the first of LC_ALL, LC_CTYPE and LANG that is set.
#include <gtest/gtest.h>

#include "driver/terminal.h"

TEST(Terminal, LocaleIsUtf8ByTheVariableTheCLibraryWouldUse) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "en_US.utf8", true},
      {nullptr, nullptr, "de_DE.UTF-8@euro", true},
      {nullptr, nullptr, "en_US.ISO-8859-1", false},
      {nullptr, nullptr, "en_US", false},
      {"C", nullptr, "en_US.UTF-8", false},           // LC_ALL wins
      {"", "fr_FR.UTF-8", "C", true},                 // an empty variable counts as unset
      {nullptr, "C", "en_US.UTF-8", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocaleIsUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " " << (c.lang ? c.lang : "-");
  }
}
