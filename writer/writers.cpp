// How every node writes itself into the 2.0 program file: lists indent their children by
// four blanks, leaves write one "separated" line, the target its key lines.
#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/kinds.h"
#include "elements/lists.h"
#include "elements/move.h"
#include "elements/target.h"
#include "elements/timers.h"
#include "io/line_writer.h"

namespace {

constexpr std::string_view kIndentStep = "    ";

std::string Deeper(std::string_view Indent) {
  std::string deeper;
  deeper.reserve(Indent.size() + kIndentStep.size());
  deeper.append(Indent).append(kIndentStep);
  return deeper;
}

// Starts a leaf line: indent, one blank, the marker.
LineWriter& Separated(LineWriter& sw, std::string_view Indent, std::string_view marker) {
  return sw.Put(Indent).Put(' ').Put(marker);
}

std::string_view FlagWord(FlagWords words, bool flag) { return flag ? words.on : words.off; }

}  // namespace

void ELEM::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  sw.Put(Indent).Put(Marker()).Put("*ERROR* ELEM WriteToTextStream : can't be used").EndLine();
}

void ELEM_LIST::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  sw.Put(Indent).Put(Marker()).EndLine();
  const std::string childIndent = Deeper(Indent);
  for (const auto& item : items) item->WriteToTextStream(sw, childIndent);
  sw.Put(Indent).Put("END").EndLine();
}

void ELEM_TARGET::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  sw.Put(Indent).Put(Marker()).EndLine();
  sw.Put(Indent).Put("    MICRO=").Put(micro).EndLine();
  sw.Put(Indent).Put("    CYCLE=").PutInt(cycleTime).EndLine();
  sw.Put(Indent).Put("    CRYSTAL=").PutInt(mcuClock).EndLine();
  sw.Put(Indent).Put("    BAUD=").PutInt(baudRate).EndLine();
  sw.Put(Indent).Put("    COMPILED=").Put(compiled).EndLine();
  io_list->WriteToTextStream(sw, Deeper(Indent));
  sw.Put(Indent).Put("END").EndLine();
}

void ELEM_IO::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  sw.Put(Indent).Put(Marker()).Put(' ').Put(name).Put(' ').Put(port).Put(":#").PutInt(bit).EndLine();
}

void ELEM_COMMENT::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  sw.Put(Indent).Put(Marker()).Put(' ').Put(comment).EndLine();
}

void ELEM_OPEN::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  Separated(sw, Indent, Marker()).EndLine();
}

void ELEM_SHORT::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  Separated(sw, Indent, Marker()).EndLine();
}

void ELEM_ONE_SHOT_RISING::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  Separated(sw, Indent, Marker()).EndLine();
}

void ELEM_ONE_SHOT_FALLING::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  Separated(sw, Indent, Marker()).EndLine();
}

void ELEM_CONTACTS::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  Separated(sw, Indent, Marker()).Put(' ').Put(name).Put(' ');
  sw.Put(FlagWord(kContactFlagWords, negated)).EndLine();
}

void ELEM_COIL::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  Separated(sw, Indent, Marker()).Put(' ').Put(name);
  sw.Put(' ').Put(FlagWord(kCoilFlagWords, negated));
  sw.Put(' ').Put(FlagWord(kCoilFlagWords, setOnly));
  sw.Put(' ').Put(FlagWord(kCoilFlagWords, resetOnly)).EndLine();
}

void ELEM_TIMER::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  Separated(sw, Indent, Marker()).Put(' ').Put(name).Put(' ').PutInt(delay).EndLine();
}

void ELEM_CTC::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  Separated(sw, Indent, Marker()).Put(' ').Put(name).Put(' ').PutInt(max).EndLine();
}

// The last text is written as it stands, even empty or ending in white space: the 2.0 reader
// takes the rest of the line for it.
void ELEM_MOVE::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  Separated(sw, Indent, Marker()).Put(' ').Put(dest).Put(' ').Put(src).EndLine();
}

void ELEM_EQU::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  Separated(sw, Indent, Marker()).Put(' ').Put(op1).Put(' ').Put(op2).EndLine();
}
