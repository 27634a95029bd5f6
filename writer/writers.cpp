// How every node writes itself into the 2.0 program file: lists indent their children by
// four blanks, leaves write one "separated" line, the target its key lines.
#include <array>
#include <charconv>
#include <initializer_list>
#include <string>

#include "elements/arithmetic.h"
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

// Indents are blanks, four a level: a child's indent is a view into these, so a list hands its
// children their indent without making text. Nesting is limited to about a thousand levels;
// an indent given from outside, or deeper than these, is made as text.
constexpr size_t kMostBlanks = 8192;
constexpr std::array<char, kMostBlanks> kBlanks = [] {
  std::array<char, kMostBlanks> blanks{};
  blanks.fill(' ');
  return blanks;
}();

// The indent of `Indent`'s children: a view into kBlanks, or `text` when it cannot be.
std::string_view Deeper(std::string_view Indent, std::string& text) {
  const size_t size = Indent.size() + kIndentStep.size();
  if ((Indent.empty() || Indent.data() == kBlanks.data()) && size <= kMostBlanks) {
    return {kBlanks.data(), size};
  }
  text.assign(Indent).append(kIndentStep);
  return text;
}

// A number as text, made with to_chars where it is needed.
class Number {
 public:
  explicit Number(int32_t value)
      : size_(static_cast<size_t>(std::to_chars(text_, text_ + sizeof text_, value).ptr - text_)) {}
  std::string_view View() const { return {text_, size_}; }

 private:
  char text_[TextCursor::kNumberRoom];
  size_t size_;
};

// A leaf line: indent, one blank, the marker, then each field after a blank; formatted in place.
void LeafLine(LineWriter& sw, std::string_view Indent, std::string_view marker,
              std::initializer_list<std::string_view> fields) {
  size_t room = Indent.size() + 1 + marker.size() + TextCursor::kLineEndRoom;
  for (std::string_view field : fields) room += 1 + field.size();
  TextCursor line = sw.Room(room).Put(Indent).Put(' ').Put(marker);
  for (std::string_view field : fields) line.Put(' ').Put(field);
  sw.Advance(line.EndLine());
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
  std::string made;
  const std::string_view childIndent = Deeper(Indent, made);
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
  std::string made;
  io_list->WriteToTextStream(sw, Deeper(Indent, made));
  sw.Put(Indent).Put("END").EndLine();
}

void ELEM_IO::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  sw.Put(Indent).Put(Marker()).Put(' ').Put(name).Put(' ').Put(port).Put(":#").PutInt(bit).EndLine();
}

void ELEM_COMMENT::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  sw.Put(Indent).Put(Marker()).Put(' ').Put(comment).EndLine();
}

void ELEM_OPEN::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  LeafLine(sw, Indent, Marker(), {});
}

void ELEM_SHORT::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  LeafLine(sw, Indent, Marker(), {});
}

void ELEM_ONE_SHOT_RISING::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  LeafLine(sw, Indent, Marker(), {});
}

void ELEM_ONE_SHOT_FALLING::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  LeafLine(sw, Indent, Marker(), {});
}

void ELEM_CONTACTS::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  LeafLine(sw, Indent, Marker(), {name, FlagWord(kContactFlagWords, negated)});
}

void ELEM_COIL::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  LeafLine(sw, Indent, Marker(),
           {name, FlagWord(kCoilFlagWords, negated), FlagWord(kCoilFlagWords, setOnly),
            FlagWord(kCoilFlagWords, resetOnly)});
}

void ELEM_TIMER::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  // A plain delay fits the number rule, which is how it was read.
  const Number plain(static_cast<int32_t>(delay));
  LeafLine(sw, Indent, Marker(), {name, delayText.empty() ? plain.View() : delayText});
}

void ELEM_CTC::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  LeafLine(sw, Indent, Marker(), {name, Number(max).View()});
}

void ELEM_PRESET_COUNTER::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  LeafLine(sw, Indent, Marker(), {name, Number(preset).View()});
}

// The last text is written as it stands, even empty or ending in white space: the 2.0 reader
// takes the rest of the line for it.
void ELEM_RES::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  Separated(sw, Indent, Marker()).Put(' ').Put(name).EndLine();
}

void ELEM_MOVE::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  Separated(sw, Indent, Marker()).Put(' ').Put(dest).Put(' ').Put(src).EndLine();
}

void ELEM_COMPARE::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  Separated(sw, Indent, Marker()).Put(' ').Put(op1).Put(' ').Put(op2).EndLine();
}

void ELEM_MATH::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  Separated(sw, Indent, Marker()).Put(' ').Put(dest).Put(' ').Put(op1).Put(' ').Put(op2).EndLine();
}
