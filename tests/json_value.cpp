/*
 * Reads JSON text into a JsonValue tree with a recursive-descent Parser that moves one byte
 * offset, at_, through the text. Document parses one value and then demands that only blanks
 * remain. Value dispatches on the first non-blank byte to an object, an array, a string, the words
 * true, false and null, or Number. Each failure throws std::runtime_error naming the offset
 * reached. The JsonValue accessors search members in the order they were written, and ParseJson
 * builds a parser over the caller's string.
 */
#include "json_value.h"

#include <cctype>
#include <cmath>

namespace {

class Parser {
 public:
  // Keeps a reference, so `text` must outlive the parser; the temporary in ParseJson meets this.
  explicit Parser(const std::string& text) : text_(text) {}

  JsonValue Document() {
    JsonValue value = Value();
    SkipBlanks();
    // Without this check "1 2" would parse as 1 and silently drop the rest.
    if (at_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  // The offset is where scanning stopped: for "[1,]" the empty value after the comma fails with
  // "not a value at byte 3", the ']'.
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("JSON: " + what + " at byte " + std::to_string(at_));
  }
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' ||
                                  text_[at_] == '\t')) {
      ++at_;
    }
  }
  void Expect(char c) {
    SkipBlanks();
    if (at_ >= text_.size() || text_[at_] != c) Fail(std::string("expected ") + c);
    ++at_;
  }
  // Matches `word` at the current byte without skipping blanks, and moves past it only on a match;
  // a shorter remainder simply compares unequal.
  bool Take(const std::string& word) {
    if (text_.compare(at_, word.size(), word) != 0) return false;
    at_ += word.size();
    return true;
  }

  JsonValue Value() {
    SkipBlanks();
    if (at_ >= text_.size()) Fail("missing value");
    JsonValue value;
    const char c = text_[at_];
    if (c == '{') {
      value.type = JsonValue::Type::kObject;
      ++at_;
      SkipBlanks();
      if (text_[at_] == '}') return ++at_, value;
      for (;;) {
        SkipBlanks();
        std::string name = String();
        Expect(':');
        // A repeated name fails instead of overwriting, so each name appears once in members.
        for (const auto& member : value.members) {
          if (member.first == name) Fail("member " + name + " twice");
        }
        value.members.emplace_back(std::move(name), Value());
        SkipBlanks();
        // A comma loops for another member; anything else must be the closing brace, so "{"a":1,}"
        // fails in String with "expected a string".
        if (at_ < text_.size() && text_[at_] == ',') {
          ++at_;
          continue;
        }
        Expect('}');
        return value;
      }
    }
    if (c == '[') {
      value.type = JsonValue::Type::kArray;
      ++at_;
      SkipBlanks();
      if (text_[at_] == ']') return ++at_, value;
      for (;;) {
        value.items.push_back(Value());
        SkipBlanks();
        if (at_ < text_.size() && text_[at_] == ',') {
          ++at_;
          continue;
        }
        Expect(']');
        return value;
      }
    }
    if (c == '"') {
      value.type = JsonValue::Type::kString;
      value.text = String();
      return value;
    }
    if (Take("true") || Take("false")) {
      value.type = JsonValue::Type::kBool;
      // Both words end in 'e', but only "true" has 'u' before it ("false" has 's'), which tells
      // which Take matched.
      value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return value;
    }
    if (Take("null")) return value;
    return Number();
  }

  JsonValue Number() {
    const size_t start = at_;
    if (text_[at_] == '-') ++at_;
    // Collects the longest run of digits, '.', 'e', 'E', '+' and '-' and converts it with
    // std::stod.
    while (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) ||
                                  text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E' ||
                                  text_[at_] == '+' || text_[at_] == '-')) {
      ++at_;
    }
    if (at_ == start) Fail("not a value");
    JsonValue value;
    value.type = JsonValue::Type::kNumber;
    value.number = std::stod(text_.substr(start, at_ - start));
    return value;
  }

  // Four hex digits give at most 0xFFFF, so one to three bytes cover every case: 0xE9 becomes
  // 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  std::string String() {
    if (at_ >= text_.size() || text_[at_] != '"') Fail("expected a string");
    ++at_;
    std::string out;
    for (;;) {
      if (at_ >= text_.size()) Fail("unterminated string");
      const char c = text_[at_++];
      if (c == '"') return out;
      // Bytes below 0x20 must be escaped in JSON, so a raw newline inside quotes fails; bytes of
      // 0x80 and up pass through unchanged.
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (at_ >= text_.size()) Fail("unterminated escape");
      const char e = text_[at_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          if (at_ + 4 > text_.size()) Fail("short \\u escape");
          AppendUtf8(out, static_cast<uint32_t>(std::stoul(text_.substr(at_, 4), nullptr, 16)));
          at_ += 4;
          break;
        }
        default: Fail("unknown escape");
      }
    }
  }

  const std::string& text_;
  size_t at_ = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& name) const {
  for (const auto& member : members) {
    if (member.first == name) return member.second;
  }
  throw std::runtime_error("JSON: no member " + name);
}

const JsonValue& JsonValue::operator[](size_t index) const {
  if (index >= items.size()) throw std::runtime_error("JSON: no item " + std::to_string(index));
  return items[index];
}

bool JsonValue::Has(const std::string& name) const {
  for (const auto& member : members) {
    if (member.first == name) return true;
  }
  return false;
}

std::vector<std::string> JsonValue::Keys() const {
  std::vector<std::string> keys;
  for (const auto& member : members) keys.push_back(member.first);
  return keys;
}

// Only a number with no fractional part passes: 3.0 gives 3, while 3.5 or a string throws.
int64_t JsonValue::Int() const {
  if (type != Type::kNumber || std::floor(number) != number) {
    throw std::runtime_error("JSON: not an integer");
  }
  return static_cast<int64_t>(number);
}

JsonValue ParseJson(const std::string& text) { return Parser(text).Document(); }
