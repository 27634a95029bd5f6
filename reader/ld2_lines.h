// The one-line entries of a 2.0 file: rung elements, I/O entries and target key lines, each
// checked field by field. A malformed line throws a ParseError placed at the faulty field.
#pragma once
#include <memory>
#include <string_view>

class ELEM;
class ELEM_IO;
class ELEM_TARGET;
class PLC;
struct KindRow;

// Builds the element, or the empty block, of the trimmed rung line `line`, whose first word
// is `row`'s keyword. The `trailing` bytes of white space trimmed from its end follow it in
// memory: a last text field (Ld2Field::Type::kLastText) keeps those that are its own.
std::unique_ptr<ELEM> ReadLd2Element(const KindRow& row, PLC* owner, std::string_view line,
                                     size_t trailing = 0);

// The I/O entry of the trimmed line `line` ("INPUT name port:#bit"), or null when its first
// word is no entry keyword.
std::unique_ptr<ELEM_IO> ReadLd2IoEntry(PLC* owner, std::string_view line);

// Stores the value of the trimmed key line `line` ("CYCLE=10000") in `target`; false when
// the line names no key.
bool ReadLd2TargetKey(ELEM_TARGET& target, std::string_view line);
