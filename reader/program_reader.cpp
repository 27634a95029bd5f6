// The program reader cuts the rest of the file into rungs; the rung reader turns a rung's
// lines into elements and nested series and parallel blocks.
#include <memory>

#include "elements/contacts.h"
#include "elements/counter.h"
#include "elements/lists.h"
#include "elements/move.h"
#include "elements/timers.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "reader/parse_error.h"
#include "text/trim.h"

namespace {

template <typename T>
std::unique_ptr<ELEM> Make(PLC* owner, std::string_view line) {
  return std::make_unique<T>(owner, line);
}

// A keyword of the rung reader and the element its line builds.
struct ElementKeyword {
  std::string_view keyword;
  std::unique_ptr<ELEM> (*make)(PLC*, std::string_view);
};

// Element lines that start with a keyword and a blank, tested in this order.
constexpr ElementKeyword kPrefixKeywords[] = {
    {"COMMENT ", Make<ELEM_COMMENT>}, {"CONTACTS ", Make<ELEM_CONTACTS>},
    {"COIL ", Make<ELEM_COIL>},       {"TON ", Make<ELEM_TON>},
    {"TOF ", Make<ELEM_TOF>},         {"CTC ", Make<ELEM_CTC>},
    {"MOVE ", Make<ELEM_MOVE>},       {"EQU ", Make<ELEM_EQU>},
};

// Element lines made of the keyword alone.
constexpr ElementKeyword kWholeKeywords[] = {
    {"OPEN", Make<ELEM_OPEN>},
    {"SHORT", Make<ELEM_SHORT>},
    {"OSR", Make<ELEM_ONE_SHOT_RISING>},
    {"OSF", Make<ELEM_ONE_SHOT_FALLING>},
};

std::unique_ptr<ELEM> MakeElement(PLC* owner, std::string_view line) {
  for (const ElementKeyword& element : kPrefixKeywords) {
    if (line.starts_with(element.keyword)) return element.make(owner, line);
  }
  for (const ElementKeyword& element : kWholeKeywords) {
    if (line == element.keyword) return element.make(owner, line);
  }
  return nullptr;
}

// Reads a nested block one level deeper and hands it back once its END is reached.
template <typename Block>
std::unique_ptr<ELEM> ReadBlock(PLC* owner, LineReader& sr, int32_t& LineCounter) {
  if (sr.blockDepth >= LineReader::kMaxBlockDepth) throw NestingTooDeep();
  auto block = std::make_unique<Block>(owner);
  ++sr.blockDepth;
  block->LoadFromTextStream(sr, LineCounter);
  --sr.blockDepth;
  return block;
}

}  // namespace

void ELEM_PROGRAM::LoadFromTextStream(LineReader& sr, int32_t& LineCounter) {
  std::string_view raw;
  while (sr.ReadLine(raw)) {
    ++LineCounter;
    if (Trim(raw) != "RUNG") continue;
    auto rung = std::make_unique<ELEM_RUNG>(FOwner);
    rung->LoadFromTextStream(sr, LineCounter);
    Add(std::move(rung));
  }
  sr.Console().Put("  ").PutInt(Count()).Put(" RUNG").EndLine();
}

void ELEM_RUNG::LoadFromTextStream(LineReader& sr, int32_t& LineCounter) {
  std::string_view raw;
  while (sr.ReadLine(raw)) {
    ++LineCounter;
    const std::string_view line = Trim(raw);
    if (line == "END") return;
    if (line == "PARALLEL") {
      Add(ReadBlock<ELEM_PARALLEL>(FOwner, sr, LineCounter));
    } else if (line == "SERIES") {
      Add(ReadBlock<ELEM_SERIES>(FOwner, sr, LineCounter));
    } else if (std::unique_ptr<ELEM> element = MakeElement(FOwner, line)) {
      Add(std::move(element));
    } else if (!line.empty()) {
      sr.Console().Put("Ignored : ").Put(line).EndLine();
    }
  }
}
