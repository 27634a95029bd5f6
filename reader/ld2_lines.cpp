// One-line entries of the 2.0 format. A rung element is checked field by field and then
// built by its kind's factory from the 0.1 line that means the same, so that both readers
// build identical elements; I/O entries are built from their own line.
#include "reader/ld2_lines.h"

#include <string>

#include "elements/kinds.h"
#include "elements/plc.h"
#include "elements/target.h"
#include "reader/parse_error.h"
#include "reader/tokens.h"
#include "text/number.h"
#include "text/trim.h"

namespace {

// Walks the fields after a line's first word; each field follows one blank, so two blanks
// in a row enclose an empty field.
class FieldCursor {
 public:
  FieldCursor(std::string_view line, std::string_view firstWord)
      : line_(line), rest_(line.substr(firstWord.size())) {}

  // The next field; false at the end of the line.
  bool Next(std::string_view& field) {
    if (rest_.empty()) return false;
    rest_.remove_prefix(1);
    field = rest_.substr(0, rest_.find(' '));
    rest_.remove_prefix(field.size());
    return true;
  }
  // The next field, which must be there: `what` of `keyword` is missing otherwise.
  std::string_view Required(std::string_view what, std::string_view keyword) {
    std::string_view field;
    if (!Next(field)) {
      throw ParseError("expected the " + std::string(what) + " of " + std::string(keyword),
                       line_.substr(line_.size()));
    }
    return field;
  }
  // The line's last field, a text: up to the next blank or the end of the line, its own
  // white space included; after a blank only white space or the end mark may follow.
  std::string_view LastText(std::string_view what, std::string_view keyword) {
    const std::string_view field = Required(what, keyword);
    const std::string_view kept = Trim(rest_);
    rest_ = kept.empty() ? std::string_view() : rest_.substr(0, kept.data() + kept.size() - rest_.data());
    return field;
  }
  // Fails unless the line ends here, or after the end mark when fields were read.
  void RequireEnd(std::string_view keyword, bool afterFields) {
    if (rest_.empty()) return;
    const std::string_view extra = rest_.substr(1);
    if (afterFields && extra == kLd2EndMark) return;
    const std::string after = (afterFields ? "the fields of " : "") + std::string(keyword);
    throw ParseError("unexpected text after " + after + ": " + Quoted(extra), extra);
  }

 private:
  std::string_view line_;
  std::string_view rest_;  // empty, or a blank and the fields not read yet
};

std::string_view OldFlag(std::string_view field, FlagWords words, const char* reason) {
  if (field == words.on) return "1";
  if (field == words.off) return "0";
  throw ParseError(reason + std::string(", found ") + Quoted(field), field);
}


// The field as the 0.1 line writes it: flags as "1" or "0", everything else unchanged.
std::string_view OldFormToken(const Ld2Field& field, std::string_view text) {
  switch (field.type) {
    case Ld2Field::Type::kContactFlag:
      return OldFlag(text, kContactFlagWords, "contact flag must be normal or negated");
    case Ld2Field::Type::kCoilFlag:
      return OldFlag(text, kCoilFlagWords, "coil flag must be True or False");
    case Ld2Field::Type::kNumber:
      NumberToken(text, field.what);
      return text;
    case Ld2Field::Type::kDelay:
      DelayToken(text, field.what);
      return text;
    case Ld2Field::Type::kText:
    case Ld2Field::Type::kLastText:
    case Ld2Field::Type::kRest:
      break;
  }
  return text;
}

bool IsRestOfLine(const KindRow& row) {
  return row.ld2Fields.size() == 1 && row.ld2Fields[0].type == Ld2Field::Type::kRest;
}

template <typename T>
std::unique_ptr<ELEM_IO> MakeIo(PLC* owner, std::string_view line) {
  return owner->template Make<T>(owner, line);
}

struct IoKind {
  Kind kind;
  std::unique_ptr<ELEM_IO> (*make)(PLC* owner, std::string_view line);
};

constexpr IoKind kIoKinds[] = {
    {Kind::kInput, MakeIo<ELEM_IO_INPUT>},
    {Kind::kOutput, MakeIo<ELEM_IO_OUTPUT>},
    {Kind::kRelay, MakeIo<ELEM_IO_RELAY>},
};

constexpr std::string_view kAddressMark = ":#";

}  // namespace

std::unique_ptr<ELEM> ReadLd2Element(const KindRow& row, PLC* owner, std::string_view line,
                                     size_t trailing) {
  // A comment keeps the rest of its line, which for one read from a 0.1 file is that line.
  if (IsRestOfLine(row)) {
    const std::string_view rest = line.substr(row.keyword.size());
    return row.make(owner, rest.empty() ? rest : rest.substr(1));
  }
  const bool endsInText =
      !row.ld2Fields.empty() && row.ld2Fields.back().type == Ld2Field::Type::kLastText;
  std::string oldForm(row.keyword);
  FieldCursor fields(endsInText ? std::string_view(line.data(), line.size() + trailing) : line,
                     row.keyword);
  for (const Ld2Field& field : row.ld2Fields) {
    const std::string_view text = field.type == Ld2Field::Type::kLastText
                                      ? fields.LastText(field.what, row.keyword)
                                      : fields.Required(field.what, row.keyword);
    oldForm.append(" ").append(OldFormToken(field, text));
  }
  fields.RequireEnd(row.keyword, !row.ld2Fields.empty());
  return row.make(owner, oldForm);
}

std::unique_ptr<ELEM_IO> ReadLd2IoEntry(PLC* owner, std::string_view line) {
  const std::string_view keyword = line.substr(0, line.find(' '));
  for (const IoKind& io : kIoKinds) {
    if (RowOf(io.kind).keyword != keyword) continue;
    FieldCursor fields(line, keyword);
    fields.Required("name", keyword);
    const std::string_view address = fields.Required("address", keyword);
    const size_t mark = address.find(kAddressMark);
    if (mark == std::string_view::npos) {
      throw ParseError("address must be port:#bit, found " + Quoted(address), address);
    }
    NumberToken(address.substr(mark + kAddressMark.size()), "bit");
    fields.RequireEnd(keyword, true);
    return io.make(owner, line);
  }
  return nullptr;
}

bool ReadLd2TargetKey(ELEM_TARGET& target, std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view key = line.substr(0, equals);
  const std::string_view value = line.substr(equals + 1);
  if (key == "MICRO") {
    target.micro = value;
  } else if (key == "CYCLE") {
    target.cycleTime = NumberToken(value, key);
  } else if (key == "CRYSTAL") {
    target.mcuClock = NumberToken(value, key);
  } else if (key == "BAUD") {
    target.baudRate = NumberToken(value, key);
  } else if (key == "COMPILED") {
    target.compiled = value;
  } else {
    return false;
  }
  return true;
}
