// Writes JSON text: objects, arrays, strings and integers, with every string made valid UTF-8
// and escaped. Compact, or indented by two blanks per level.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
 public:
  JsonWriter(std::string& out, bool indented) : out_(out), indented_(indented) {}

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The name of the next member of the object being written.
  JsonWriter& Key(std::string_view name);
  JsonWriter& String(std::string_view text);
  JsonWriter& Int(int64_t value);
  JsonWriter& Bool(bool value);

 private:
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);
  void NewLine();

  std::string& out_;
  bool indented_;
  std::vector<bool> hasMembers_;  // per open object or array
  bool afterKey_ = false;
};

// `text` as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view text);
