// The 2.0 reader: a stack of open sections, each line read in the innermost one and END
// closing it, so indentation means nothing. Sections join the tree when they open.
#include <string>
#include <vector>

#include "elements/kinds.h"
#include "elements/lists.h"
#include "elements/plc.h"
#include "elements/target.h"
#include "reader/element_lint.h"
#include "reader/ld2_lines.h"
#include "reader/line_reader.h"
#include "reader/parse_error.h"
#include "reader/recovery.h"
#include "text/trim.h"

namespace {

// Must equal the text IsFormat2_0 compares against, or a file chosen as 2.0 fails its header check
// here.
constexpr std::string_view kHeader = "Korvane2.0";

// What each section may hold, for "did you mean" hints.
constexpr std::string_view kFileKeywords[] = {"TARGET_LIST", "TARGET", "PROGRAM", "END"};
constexpr std::string_view kTargetListKeywords[] = {"TARGET", "END"};
constexpr std::string_view kTargetKeywords[] = {"IO_LIST", "MICRO", "CYCLE", "CRYSTAL",
                                                "BAUD", "COMPILED", "END"};
constexpr std::string_view kIoListKeywords[] = {"INPUT", "OUTPUT", "RELAY", "END"};
constexpr std::string_view kProgramKeywords[] = {"RUNG", "END"};

// kRung and kBlock take the same lines, so a rung and a block inside it read alike; only kBlock
// entries give back a depth level when closed.
enum class Section { kFile, kTargetList, kTarget, kIoList, kProgram, kRung, kBlock };

struct OpenSection {
  Section section;
  ELEM* node;  // the section's node; null for the file
};

class Ld2Reader {
 public:
  Ld2Reader(PLC& plc, ELEM_TARGET_LIST& targets, ELEM_PROGRAM& program, LineReader& sr)
      : plc_(plc), targets_(targets), program_(program), sr_(sr) {}

  void Read() {
    ReadHeader();
    std::string_view raw;
    while (sr_.ReadLine(raw)) {
      const std::string_view line = Trim(raw);
      // For a raw line "X a  " trimmed to "X a", trailing_ is 2; those two bytes still follow the
      // trimmed view in memory, which lets a last text field reach them.
      trailing_ = static_cast<size_t>(raw.data() + raw.size() - (line.data() + line.size()));
      if (!line.empty()) ReadLine(line);
    }
    // Whatever is still open stays as read; the innermost section is named.
    if (open_.size() > 1) sr_.ReportUnclosed(open_.back().node->Marker());
  }

 private:
  // Blank lines before the header are skipped; any other first line throws, and LoadFrom2_0
  // reports it as a syntax error, so nothing after a wrong header is read.
  void ReadHeader() {
    std::string_view raw;
    while (sr_.ReadLine(raw)) {
      const std::string_view line = Trim(raw);
      if (line.empty()) continue;
      if (line == kHeader) return;
      throw ParseError("the first line must be " + Quoted(kHeader) + ", found " + Quoted(line),
                       line);
    }
    throw ParseError("the file is empty; its first line must be " + Quoted(kHeader));
  }

  void ReadLine(std::string_view line) {
    // END is tested before the section, so it closes whatever is innermost, a target as much as a
    // block inside a rung.
    if (line == "END") return Close(line);
    switch (open_.back().section) {
      case Section::kFile: return FileLine(line);
      case Section::kTargetList: return TargetListLine(line);
      case Section::kTarget: return TargetLine(line);
      case Section::kIoList: return IoListLine(line);
      case Section::kProgram: return ProgramLine(line);
      case Section::kRung:
      case Section::kBlock: return RungLine(line);
    }
  }

  void FileLine(std::string_view line) {
    if (line == RowOf(Kind::kTargetList).keyword) {
      Open(Section::kTargetList, &targets_, line);
    } else if (line == RowOf(Kind::kTarget).keyword) {
      OpenTarget(line);  // a target needs no TARGET_LIST around it
    } else if (line == RowOf(Kind::kProgram).keyword) {
      // From here on, unknown lines and a stray END are errors rather than warnings (see
      // Unrecognised and Close).
      sr_.inProgram = true;
      Open(Section::kProgram, &program_, line);
    } else {
      sr_.Unrecognised(line, kFileKeywords);
    }
  }

  void TargetListLine(std::string_view line) {
    if (line == RowOf(Kind::kTarget).keyword) return OpenTarget(line);
    sr_.Unrecognised(line, kTargetListKeywords);
  }

  // Pushed as the innermost section; with open blocks tracked the LineReader also records where it
  // opened, and Close pairs it with ClosedBlock.
  void Open(Section section, ELEM* node, std::string_view line) {
    open_.push_back({section, node});
    sr_.OpenedBlock(node->Marker(), line);
  }

  void OpenTarget(std::string_view line) {
    auto target = plc_.Make<ELEM_TARGET>(&plc_);
    // The raw node is pushed before the move into targets_ empties `target`.
    Open(Section::kTarget, target.get(), line);
    targets_.Add(std::move(target));
  }

  void TargetLine(std::string_view line) {
    // Only OpenTarget pushes kTarget, and always with an ELEM_TARGET node, which makes this cast
    // hold.
    auto& target = static_cast<ELEM_TARGET&>(*open_.back().node);
    if (line == RowOf(Kind::kIoList).keyword) {
      Open(Section::kIoList, target.io_list.get(), line);
    } else {
      ReadRecovering(sr_, [&] {
        if (!ReadLd2TargetKey(target, line)) sr_.Unrecognised(line, kTargetKeywords);
      });
    }
  }

  void IoListLine(std::string_view line) {
    ReadRecovering(sr_, [&] {
      std::unique_ptr<ELEM_IO> entry = ReadLd2IoEntry(&plc_, line);
      if (entry == nullptr) return sr_.Unrecognised(line, kIoListKeywords);
      // The place is that of the trimmed line's first character, set after the entry was built.
      entry->sourceLine = static_cast<int32_t>(sr_.LineNumber());
      entry->sourceColumn = static_cast<int32_t>(sr_.ColumnOf(line));
      static_cast<ELEM_LIST&>(*open_.back().node).Add(std::move(entry));
    });
  }

  void ProgramLine(std::string_view line) {
    if (line != RowOf(Kind::kRung).keyword) return sr_.Unrecognised(line, kProgramKeywords);
    auto rung = plc_.Make<ELEM_RUNG>(&plc_);
    Open(Section::kRung, rung.get(), line);
    program_.Add(std::move(rung));
  }

  void RungLine(std::string_view line) {
    // A RUNG here means the current rung lacks its END; without tracking the line goes through the
    // lookup below like any other.
    if (sr_.rules.trackOpenBlocks && line == RowOf(Kind::kRung).keyword) return RestartRung(line);
    const KindRow* row = RungRowOf(line.substr(0, line.find(' ')));
    if (row == nullptr) return sr_.Unrecognised(line, Ld2RungKeywords());
    const int32_t lineNumber = static_cast<int32_t>(sr_.LineNumber());
    const int32_t column = static_cast<int32_t>(sr_.ColumnOf(line));
    const bool opensBlock = row->line == KindRow::Line::kBlock;
    std::unique_ptr<ELEM> element;
    // Block lines are read outside ReadRecovering: a bad field, or the depth limit's ParseError
    // from EnterBlock, ends the whole load through LoadFrom2_0.
    if (opensBlock) {
      element = OpenBlock(*row, line);
    } else {
      ReadRecovering(sr_, [&] { element = ReadLd2Element(*row, &plc_, line, trailing_); });
      // A line that failed inside ReadRecovering leaves element null and adds nothing.
      if (element == nullptr) return;
    }
    element->sourceLine = lineNumber;
    element->sourceColumn = column;
    ELEM* added = element.get();
    static_cast<ELEM_LIST&>(*open_.back().node).Add(std::move(element));
    // `added` was taken before the move; pushing the block after adding it puts the lines that
    // follow inside it until its END.
    if (opensBlock) open_.push_back({Section::kBlock, added});
  }

  // The row of a kind a rung holds whose keyword is `word`, or null.
  static const KindRow* RungRowOf(std::string_view word) {
    for (const KindRow& row : AllKinds()) {
      if (row.make != nullptr && row.keyword == word) return &row;
    }
    return nullptr;
  }

  std::unique_ptr<ELEM> OpenBlock(const KindRow& row, std::string_view line) {
    sr_.EnterBlock(line);
    sr_.OpenedBlock(row.keyword, line);
    // No trailing bytes are passed, so a block line's last text field stops at the trimmed end.
    return ReadLd2Element(row, &plc_, line);
  }

  // With open blocks tracked: a RUNG line inside a rung. The block that lacks its END is reported, every
  // block is closed, and the line opens the next rung.
  void RestartRung(std::string_view line) {
    // open_[0] is the file and only FileLine opens PROGRAM, so `program` is 1; the LineReader
    // never recorded the file, so keeping 1 of its open blocks keeps PROGRAM open.
    size_t program = 0;
    while (open_[program].section != Section::kProgram) ++program;
    sr_.ReportNotClosedBefore(line, program, "the next RUNG");
    // Each block popped gives back its depth level, so the depth is back where the rung began.
    while (open_.size() > program + 1) {
      if (open_.back().section == Section::kBlock) sr_.LeaveBlock();
      open_.pop_back();
    }
    // The RUNG line is not read again: ProgramLine opens the new rung from it directly.
    ProgramLine(line);
  }

  void Close(std::string_view line) {
    // Only the file section is left; it is never popped, which keeps open_.back() valid.
    if (open_.size() == 1) {
      sr_.Report(sr_.inProgram ? Diagnostic::Severity::kError : Diagnostic::Severity::kWarning,
                 sr_.inProgram ? rule::kSyntax : rule::kUnknownLine, line,
                 "END closes no open section");
      return;
    }
    if (open_.back().section == Section::kBlock) sr_.LeaveBlock();
    sr_.ClosedBlock(line);
    open_.pop_back();
  }

  PLC& plc_;
  ELEM_TARGET_LIST& targets_;
  ELEM_PROGRAM& program_;
  LineReader& sr_;
  // The white space trimmed from the end of the current line, which a last text keeps.
  size_t trailing_ = 0;
  std::vector<OpenSection> open_{{Section::kFile, nullptr}};
};

}  // namespace

bool PLC::LoadFrom2_0(LineReader& sr) {
  bool result = true;
  try {
    // A ParseError ends the reading at once; the sections and elements added before it stay in the
    // tree.
    Ld2Reader(*this, *targets, *program, sr).Read();
  } catch (const ParseError& malformed) {
    sr.Report(Diagnostic::Severity::kError, rule::kSyntax, malformed.At(), malformed.what());
    result = false;
  }
  // The first target is the one the listing compiles, as the 0.1 file's only target is.
  selTarget = targets->items.empty() ? nullptr
                                     : static_cast<ELEM_TARGET*>(targets->items.front());
  programFound_ = sr.inProgram;
  diagnostics_ = std::move(sr.Diagnostics());
  return result;
}
