// The 2.0 program file as a whole: the project's header line, its targets and its program.
#include <new>

#include "elements/plc.h"
#include "io/line_writer.h"

void PLC::WriteToTextStream(LineWriter& sw, std::string_view Indent) const {
  sw.Put(Indent).Put("Korvane2.0").EndLine();
  targets->WriteToTextStream(sw, Indent);
  program->WriteToTextStream(sw, Indent);
}

bool PLC::WriteText(OutputSink& sink) const {
  LineWriter sw(sink);
  WriteToTextStream(sw, "");
  return sw.Flush();
}

TextBlocks PLC::ToText() const {
  TextBlocks text;
  // A text in memory fails only for want of memory; a partial one must never be saved.
  if (!WriteText(text)) throw std::bad_alloc();
  return text;
}
