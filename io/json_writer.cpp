/*
 * Builds JSON text in the caller's string, keeping one flag per open object or array that says
 * whether it has members yet. BeforeValue uses that flag to place commas and line breaks, and Key
 * sets afterKey_ so the value after it stays on the same line. Close puts a line break before its
 * bracket only when the container got members, so an empty one stays {} or [].
 */
#include "io/json_writer.h"

#include "text/utf8.h"

void AppendJsonString(std::string& out, std::string_view text) {
  std::string valid;
  // Invalid UTF-8 is swapped for the repaired copy in `valid`, which lives until the function
  // returns, so `text` may view it.
  if (!IsValidUtf8(text)) {
    AppendRepairedUtf8(text, valid);
    text = valid;
  }
  constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out.append("\\u00").push_back(kHex[(c >> 4) & 0xF]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

void JsonWriter::NewLine() {
  if (!indented_) return;
  out_.push_back('\n');
  out_.append(2 * hasMembers_.size(), ' ');
}

// Indented example: after {, Key "a" writes a newline, two blanks and "a": , Int 1 follows that
// key directly, and Key "b" first adds a comma and a new line. A value outside any container gets
// neither.
void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (hasMembers_.empty()) return;
  if (hasMembers_.back()) out_.push_back(',');
  hasMembers_.back() = true;
  NewLine();
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  out_.push_back(bracket);
  hasMembers_.push_back(false);
}

void JsonWriter::Close(char bracket) {
  const bool hadMembers = hasMembers_.back();
  hasMembers_.pop_back();
  if (hadMembers) NewLine();
  out_.push_back(bracket);
}

JsonWriter& JsonWriter::BeginObject() {
  Open('{');
  return *this;
}
JsonWriter& JsonWriter::EndObject() {
  Close('}');
  return *this;
}
JsonWriter& JsonWriter::BeginArray() {
  Open('[');
  return *this;
}
JsonWriter& JsonWriter::EndArray() {
  Close(']');
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  BeforeValue();
  AppendJsonString(out_, name);
  out_.append(indented_ ? ": " : ":");
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  BeforeValue();
  AppendJsonString(out_, text);
  return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
  BeforeValue();
  out_.append(std::to_string(value));
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  out_.append(value ? "true" : "false");
  return *this;
}
