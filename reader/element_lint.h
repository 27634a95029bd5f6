// The recovering reading of a rung's element lines: the faults the console run reads past
// (a tab between fields, an empty field, a flag it reads other than it looks) are reported at
// the field, and a malformed line is reported without ending the reading.
#pragma once
#include <memory>
#include <span>
#include <string_view>

class ELEM;
class LineReader;
class PLC;
struct KindRow;

// The keywords a line of a rung may begin with, END included.
std::span<const std::string_view> RungKeywords();
// The same in a 2.0 file, which also holds the kinds a 0.1 file cannot (RTO, GRT, ADD ...).
std::span<const std::string_view> Ld2RungKeywords();

// Builds the element of the trimmed 0.1 line `line`, whose kind is `row`. When the reading's
// rules recover after a malformed line, a fault of the line is reported; null when it is an error.
std::unique_ptr<ELEM> ReadElement(const KindRow& row, PLC* owner, LineReader& sr,
                                  std::string_view line);

// For a recovering reading: reports a rung line that begins with a keyword but does not have its shape
// ("CONTACTS" alone, "OPEN x", "RTO ..."); false when the line is none of these.
bool ReportMisshapenElement(LineReader& sr, PLC* owner, std::string_view line);
