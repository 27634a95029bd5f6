// The program reader cuts the rest of the file into rungs; the rung reader turns a rung's
// lines into elements and nested series and parallel blocks, by the table of kinds.
#include <array>
#include <memory>
#include <vector>

#include "elements/kinds.h"
#include "elements/lists.h"
#include "elements/plc.h"
#include "io/diagnostic_rules.h"
#include "io/line_writer.h"
#include "reader/element_lint.h"
#include "reader/line_reader.h"
#include "reader/parse_error.h"
#include "text/spelling.h"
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

constexpr std::string_view kProgramKeywords[] = {"RUNG", "END", "PROGRAM"};
constexpr std::string_view kStructureKeywords[] = {"END", "SERIES", "PARALLEL"};

// With near misses reported: the keyword a rung line that is one word most likely meant, when that is
// END or a block's: reported as the error it is, and read as that keyword so the blocks stay
// paired. Empty for any other line.
std::string_view MisspeltStructure(LineReader& sr, std::string_view line) {
  if (line.find_first_of(" \t") != std::string_view::npos) return {};
  const std::string_view meant = ClosestSpelling(line, kStructureKeywords);
  if (meant.empty()) return {};
  sr.Report(Diagnostic::Severity::kError, rule::kSyntax, line,
            "unknown element " + Quoted(line) + " (did you mean " + Quoted(meant) + "?)");
  return meant;
}

// Reads a nested block one level deeper and hands it back once its END is reached.
std::unique_ptr<ELEM> ReadBlock(const KindRow& row, PLC* owner, LineReader& sr,
                                std::string_view line) {
  sr.EnterBlock(line);
  std::unique_ptr<ELEM> block = row.make(owner, line);
  sr.OpenedBlock(row.keyword, line);
  block->LoadFromTextStream(sr);
  sr.LeaveBlock();
  return block;
}

// With open blocks tracked: element lines between rungs. The first is one error, which says what the
// rung was meant to begin with; the rest of that stray block, up to its END, is skipped.
class StrayLines {
 public:
  explicit StrayLines(LineReader& sr) : sr_(sr) {}

  // True when the program section's line `line` was taken care of here.
  bool Take(std::string_view line) {
    if (!sr_.rules.trackOpenBlocks) return false;
    if (depth_ > 0) return Skip(line);
    if (line == "RUNG" || line == "END" || line == "PROGRAM") {
      ReportHeldLine();
      return false;
    }
    if (const KindRow* row = ElementRowOf(line)) {
      Begin(*row, line);
      return true;
    }
    ReportHeldLine();
    if (!ClosestSpelling(FirstWord(line), {"RUNG"}).empty()) {
      heldLine_ = std::string(line);
      heldLineNumber_ = sr_.LineNumber();
      heldColumn_ = sr_.ColumnOf(line);
      heldSource_ = std::string(sr_.CurrentLine());
      return true;
    }
    sr_.Report(Diagnostic::Severity::kError, rule::kSyntax, line,
               "unknown line " + Quoted(line) + DidYouMean(FirstWord(line), kProgramKeywords));
    return true;
  }
  // The END line `at` closed a rung.
  void RungClosed(std::string_view at) {
    lastEnd_ = sr_.NoteHere(at, "the rung before ended here");
  }
  void Finish() { ReportHeldLine(); }

 private:
  static std::string_view FirstWord(std::string_view line) {
    return line.substr(0, line.find_first_of(" \t"));
  }
  static const KindRow* ElementRowOf(std::string_view line) {
    if (const KindRow* row = RowOfLine(line)) return row;
    for (const KindRow& row : AllKinds()) {
      if (row.line != KindRow::Line::kNone && row.keyword == FirstWord(line)) return &row;
    }
    return nullptr;
  }

  void Begin(const KindRow& row, std::string_view line) {
    std::string reason = std::string(row.keyword) + " outside a rung";
    if (heldLineNumber_ > 0) {
      reason += " (is " + Quoted(FirstWord(heldLine_)) + " meant to be \"RUNG\"?)";
    } else {
      reason += " (a rung begins with a line RUNG)";
    }
    Diagnostic& found = sr_.Report(Diagnostic::Severity::kError, rule::kSyntax, line, reason);
    if (heldLineNumber_ > 0) {
      found.notes.push_back({heldLineNumber_, heldColumn_, "this line does not begin a rung", heldSource_});
    } else if (lastEnd_.line > 0) {
      found.notes.push_back(lastEnd_);
    }
    heldLineNumber_ = 0;
    depth_ = 1;
    if (row.line == KindRow::Line::kBlock) ++depth_;
  }

  bool Skip(std::string_view line) {
    if (line == "RUNG") {
      depth_ = 0;
      return false;
    }
    if (line == "END") {
      --depth_;
    } else if (const KindRow* row = ElementRowOf(line); row != nullptr && row->line == KindRow::Line::kBlock) {
      ++depth_;
    }
    return true;
  }

  void ReportHeldLine() {
    if (heldLineNumber_ == 0) return;
    Diagnostic& found = sr_.ReportAt(Diagnostic::Severity::kError, rule::kSyntax, heldLineNumber_,
                                     heldColumn_,
                                     "unknown line " + Quoted(heldLine_) +
                                         DidYouMean(FirstWord(heldLine_), kProgramKeywords));
    found.sourceLine = heldSource_;
    heldLineNumber_ = 0;
  }

  LineReader& sr_;
  int depth_ = 0;  // open blocks of the stray block being skipped; 0: none
  // A line that may be a misspelt RUNG, held until the next line says what it was.
  std::string heldLine_;
  int64_t heldLineNumber_ = 0;
  int64_t heldColumn_ = 0;
  std::string heldSource_;
  DiagnosticNote lastEnd_;
};

}  // namespace

void ELEM_PROGRAM::LoadFromTextStream(LineReader& sr) {
  sr.inProgram = true;
  StrayLines stray(sr);
  std::string_view raw;
  while (sr.rungPending || sr.ReadLine(raw)) {
    const std::string_view line = sr.rungPending ? std::string_view("RUNG") : Trim(raw);
    if (line.empty() || stray.Take(line)) continue;
    if (line == "RUNG") {
      sr.rungPending = false;
      auto rung = FOwner->Make<ELEM_RUNG>(FOwner);
      sr.OpenedBlock(RowOf(Kind::kRung).keyword, Trim(sr.CurrentLine()));
      {
        // The rung's names are looked up a few at a time; a rung that fails drops them.
        SymbolTable::HeldNames names(FOwner->Names());
        rung->LoadFromTextStream(sr);
        names.Settle();
      }
      Add(std::move(rung));
      if (!sr.rungPending) stray.RungClosed(Trim(sr.CurrentLine()));
    } else if (line != "END" && line != "PROGRAM") {
      sr.Unrecognised(line, kProgramKeywords);
    }
  }
  stray.Finish();
  sr.Console().Put("  ").PutInt(Count()).Put(" RUNG").EndLine();
}

void ELEM_RUNG::LoadFromTextStream(LineReader& sr) {
  std::string_view raw;
  while (sr.ReadLine(raw)) {
    const std::string_view line = Trim(raw);
    if (line == "END") {
      sr.ClosedBlock(line);
      return;
    }
    if (sr.rules.trackOpenBlocks && line == "RUNG") {
      sr.ReportNotClosedBefore(line, 0, "the next RUNG");
      sr.rungPending = true;
      return;
    }
    const KindRow* row = RowOfLine(line);
    if (row == nullptr) {
      if (line.empty()) continue;
      const std::string_view meant = sr.rules.reportNearMisses ? MisspeltStructure(sr, line) : std::string_view();
      if (meant == "END") {
        sr.ClosedBlock(line);
        return;
      }
      if (!meant.empty()) {
        row = RowOfLine(meant);
      } else {
        if (!sr.rules.recoverAfterMalformedLine || !ReportMisshapenElement(sr, FOwner, line)) {
          sr.Ignored(line, RungKeywords());
        }
        continue;
      }
    }
    // Both fit: files are at most FileSystem::kMaxInputBytes (below 2^31) long.
    const int32_t lineNumber = static_cast<int32_t>(sr.LineNumber());
    const int32_t column = static_cast<int32_t>(sr.ColumnOf(line));
    std::unique_ptr<ELEM> element = row->line == KindRow::Line::kBlock
                                        ? ReadBlock(*row, FOwner, sr, line)
                                        : ReadElement(*row, FOwner, sr, line);
    if (element == nullptr) continue;
    element->sourceLine = lineNumber;
    element->sourceColumn = column;
    Add(std::move(element));
    if (sr.rungPending) return;
  }
  // The end of the file closes every open block; the innermost one is named.
  sr.ReportUnclosed(Marker());
}

void ELEM::LoadFromTextStream(LineReader& sr) {
  sr.Console().Line("*ERROR* ELEM LoadFromTextStream : can't be used");
}
