// The program reader cuts the rest of the file into rungs; the rung reader turns a rung's
// lines into elements and nested series and parallel blocks, by the table of kinds.
#include <array>
#include <memory>
#include <vector>

#include "elements/kinds.h"
#include "elements/lists.h"
#include "elements/plc.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "reader/parse_error.h"
#include "text/trim.h"

namespace {

// The rows whose keyword starts with each byte, in the table's order: every element line is
// matched here, and a line's first byte leaves one to four rows to test.
class RowsByFirstByte {
 public:
  RowsByFirstByte() {
    for (const KindRow& row : AllKinds()) {
      if (!row.keyword.empty()) rows_[static_cast<unsigned char>(row.keyword[0])].push_back(&row);
    }
  }
  const std::vector<const KindRow*>& Starting(char byte) const {
    return rows_[static_cast<unsigned char>(byte)];
  }

 private:
  std::array<std::vector<const KindRow*>, 256> rows_;
};

// The row whose 0.1 line `line` is, or null.
const KindRow* RowOfLine(std::string_view line) {
  static const RowsByFirstByte kRowsByFirstByte;
  if (line.empty()) return nullptr;
  for (const KindRow* row : kRowsByFirstByte.Starting(line[0])) {
    if (!line.starts_with(row->keyword)) continue;
    const std::string_view rest = line.substr(row->keyword.size());
    switch (row->line) {
      case KindRow::Line::kWithFields:
        if (rest.starts_with(' ')) return row;
        break;
      case KindRow::Line::kAlone:
      case KindRow::Line::kBlock:
        if (rest.empty()) return row;
        break;
      case KindRow::Line::kNone:
        break;
    }
  }
  return nullptr;
}

// Reads a nested block one level deeper and hands it back once its END is reached.
std::unique_ptr<ELEM> ReadBlock(const KindRow& row, PLC* owner, LineReader& sr,
                                std::string_view line) {
  sr.EnterBlock(line);
  std::unique_ptr<ELEM> block = row.make(owner, line);
  block->LoadFromTextStream(sr);
  sr.LeaveBlock();
  return block;
}

}  // namespace

void ELEM_PROGRAM::LoadFromTextStream(LineReader& sr) {
  sr.inProgram = true;
  std::string_view raw;
  while (sr.ReadLine(raw)) {
    const std::string_view line = Trim(raw);
    if (line == "RUNG") {
      auto rung = FOwner->Make<ELEM_RUNG>(FOwner);
      rung->LoadFromTextStream(sr);
      Add(std::move(rung));
    } else if (!line.empty() && line != "END" && line != "PROGRAM") {
      sr.Unrecognised(line);
    }
  }
  sr.Console().Put("  ").PutInt(Count()).Put(" RUNG").EndLine();
}

void ELEM_RUNG::LoadFromTextStream(LineReader& sr) {
  std::string_view raw;
  while (sr.ReadLine(raw)) {
    const std::string_view line = Trim(raw);
    if (line == "END") return;
    const KindRow* row = RowOfLine(line);
    if (row == nullptr) {
      if (!line.empty()) sr.Ignored(line);
      continue;
    }
    // Both fit: files are at most FileSystem::kMaxInputBytes (below 2^31) long.
    const int32_t lineNumber = static_cast<int32_t>(sr.LineNumber());
    const int32_t column = static_cast<int32_t>(sr.ColumnOf(line));
    std::unique_ptr<ELEM> element = row->line == KindRow::Line::kBlock
                                        ? ReadBlock(*row, FOwner, sr, line)
                                        : row->make(FOwner, line);
    element->sourceLine = lineNumber;
    element->sourceColumn = column;
    Add(std::move(element));
  }
  // The end of the file closes every open block; the innermost one is named.
  sr.ReportUnclosed(Marker());
}

void ELEM::LoadFromTextStream(LineReader& sr) {
  sr.Console().Line("*ERROR* ELEM LoadFromTextStream : can't be used");
}
