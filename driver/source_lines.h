// Findings made after reading know their line but not its text: one pass over the program's
// text gives each of them, and each of their notes, the line as read, and moves the column of
// those that name a field of their element's line onto that field.
#pragma once
#include <string>
#include <vector>

#include "io/diagnostic.h"

void AttachSourceLines(const std::string& content, std::vector<Diagnostic>& found);
