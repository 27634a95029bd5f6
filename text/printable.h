// Text from an input file as it reaches a terminal or a text output: control characters are
// shown as escapes, so no byte of a file can move the cursor, retitle a window or colour what
// follows. The diagrams and pages keep their own one-character replacements.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Appends `text` to `out` with every control character but the tab escaped: C0 and DEL as
// \x1b, C1 as \u009b. Bytes that are not UTF-8 become U+FFFD.
void AppendPrintable(std::string& out, std::string_view text);
std::string Printable(std::string_view text);
// True when `text` is printable ASCII alone (blank to tilde), which Printable leaves as it is:
// the common text, checked eight bytes at a time.
bool IsPlainAscii(std::string_view text);

// How many characters the code point at text[pos] takes once printable (1 unless escaped),
// and pos moved past it: for lining up a caret under printable text.
size_t PrintableLength(std::string_view text, size_t& pos);
