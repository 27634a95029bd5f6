// UTF-8 decoding and repair of text read from files.
// Invalid input becomes U+FFFD, one per maximal invalid subpart, so stored text is always valid.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Length of the valid UTF-8 sequence starting at text[pos], or 0 when the bytes there are
// not a well-formed sequence. `invalidLength` then receives the length of the maximal
// invalid subpart (at least 1) that one replacement character stands for.
size_t ValidSequenceLength(std::string_view text, size_t pos, size_t& invalidLength);

// True when the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// Appends `text` to `out`, every maximal invalid subpart replaced by U+FFFD. When given,
// `replacedAt` receives the offset in `out` of each replacement character.
void AppendRepairedUtf8(std::string_view text, std::string& out,
                        std::vector<size_t>* replacedAt = nullptr);

// True for the control characters (C0, DEL and C1), which no output prints as they are.
bool IsControl(char32_t cp);

// Decodes the code point at text[pos] and advances pos past it; an ill-formed byte is
// taken alone as U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& pos);
