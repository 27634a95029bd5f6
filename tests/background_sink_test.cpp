// The background sink keeps the order of everything written through it, whatever the block
// sizes, and reports a failed target instead of swallowing it.
#include <gtest/gtest.h>

#include <string>

#include "io/background_sink.h"
#include "io/line_writer.h"

namespace {

// Accepts a fixed number of bytes, then fails every write.
class FailingSink : public OutputSink {
 public:
  explicit FailingSink(size_t capacity) : capacity_(capacity) {}
  bool Write(std::string_view bytes) override {
    // Refuses a write whole if it would exceed capacity, so text never holds part of one.
    if (text.size() + bytes.size() > capacity_) return false;
    text.append(bytes);
    return true;
  }
  std::string text;

 private:
  size_t capacity_;
};

std::string NumberedLines(int count) {
  std::string expected;
  for (int i = 0; i < count; ++i) expected += "line " + std::to_string(i) + "\r\n";
  return expected;
}

TEST(BackgroundSink, KeepsOrderAcrossBlocksAndLargeWrites) {
  StringSink target;
  std::string expected;
  {
    BackgroundSink background(target);
    LineWriter writer(background);
    for (int round = 0; round < 3; ++round) {
      const std::string lines = NumberedLines(40000);  // several writer blocks
      const std::string large(700000, static_cast<char>('a' + round));  // larger than a block
      // Put adds no line end, while Line adds the writer's default \r\n, which the expected text
      // mirrors.
      writer.Put(lines).Line(large);
      expected += lines + large + "\r\n";
    }
    // Flush hands the writer's buffer to the background sink before Finish drains it into the
    // target.
    ASSERT_TRUE(writer.Flush());
    ASSERT_TRUE(background.Finish());
  }
  EXPECT_EQ(target.text, expected);
}

TEST(BackgroundSink, ReportsAFailedTarget) {
  FailingSink target(1000);
  BackgroundSink background(target);
  LineWriter writer(background);
  writer.Put(NumberedLines(100000));
  const bool flushed = writer.Flush();
  const bool finished = background.Finish();
  // The refusal may surface at Flush or at Finish, so only their conjunction is checked.
  EXPECT_FALSE(flushed && finished);
  // Once failed, Finish and Write keep returning false.
  EXPECT_FALSE(background.Finish());
  EXPECT_FALSE(background.Write("more"));
  EXPECT_LE(target.text.size(), 1000u);
}

TEST(LineWriter, FormatsNumbersAndHandsOverLongText) {
  StringSink sink;
  {
    LineWriter writer(sink, "\n");
    // The minimum int is spelled -2147483647 - 1 because 2147483648 on its own is not an int.
    writer.PutInt(-2147483647 - 1).Put(' ').PutInt(0).Put(' ').PutInt(2147483647).EndLine();
    // The width pads with zeros, and a wider value such as fffffffe is not cut to 4 digits.
    writer.PutHex(0xfffffffeu, 4).Put(' ').PutHex(0x3c, 4).Put(' ').PutHex(0, 1).EndLine();
    writer.Line(std::string(300000, 'x'));
    writer.Put(std::string_view());
  }
  // Nothing flushes explicitly, so the writer's destruction at the block's end must hand over the
  // text.
  EXPECT_EQ(sink.text, "-2147483648 0 2147483647\nfffffffe 003c 0\n" + std::string(300000, 'x') + "\n");
}

TEST(LineWriter, StaysFailedOnceASinkRefused) {
  FailingSink sink(10);
  LineWriter writer(sink);
  writer.Line("short");
  EXPECT_TRUE(writer.Flush());
  writer.Line("this line does not fit");
  EXPECT_FALSE(writer.Flush());
  writer.Line("x");
  // "x\r\n" is 3 bytes and would fit the 10 alongside the 7 of "short\r\n", yet Flush stays false.
  EXPECT_FALSE(writer.Flush());
  EXPECT_EQ(sink.text, "short\r\n");
}

}  // namespace
