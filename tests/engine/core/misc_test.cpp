/*
 * Table-style checks of three small helpers: filling numbered places in text, reading HTML colour
 * codes, and filtering and capturing log lines.
 */
#include <gtest/gtest.h>

#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/core/math.h"

namespace engine {
namespace {

TEST(Format, NumberedPlaces) {
  struct Case {
    const char* pattern;
    std::vector<std::string> args;
    const char* expected;
  };
  const Case cases[] = {
      {"{0} 이(가) 존재하지 않습니다.", {"_common/sounds/button"}, "_common/sounds/button 이(가) 존재하지 않습니다."},
      {"{1}-{0}-{1}", {"a", "b"}, "b-a-b"},
      {"{2} stays", {"a"}, "{2} stays"},
      {"{x} and {}", {"a"}, "{x} and {}"},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> views(c.args.begin(), c.args.end());
    std::string out;
    // The braces fix the number of arguments at compile time, so a list length needs its own
    // branch. A row with three arguments would need a new one, or out would stay empty.
    switch (views.size()) {
      case 1: out = Format(c.pattern, {views[0]}); break;
      case 2: out = Format(c.pattern, {views[0], views[1]}); break;
    }
    EXPECT_EQ(out, c.expected) << c.pattern;
  }
}

TEST(ColorParse, HtmlCodes) {
  Color c;
  ASSERT_TRUE(Color::TryParseHtml("#7BDEFF", c));
  EXPECT_EQ(c.R8(), 0x7B);
  EXPECT_EQ(c.B8(), 0xFF);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
  // The # may be left out, and a fourth pair of digits is alpha, here 44. With six digits alpha is
  // 1.
  ASSERT_TRUE(Color::TryParseHtml("11223344", c));
  EXPECT_EQ(c.A8(), 0x44);
  for (const char* bad : {"", "#12345", "#GG0000", "#1234567", "red"}) EXPECT_FALSE(Color::TryParseHtml(bad, c)) << bad;
}

TEST(Log, LevelsFilterAndCaptureSeesLines) {
  Log::SetConsole(false);
  Log::SetLevel(LogLevel::Info);
  LogCapture capture;
  // Below the Info level set above, so it never reaches the capture.
  Log::Debug("hidden");
  Log::Info("shown");
  Log::Error("also shown");
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"shown", "also shown"}));
  LogLevel level;
  EXPECT_TRUE(Log::ParseLevel("debug", level));
  EXPECT_EQ(level, LogLevel::Debug);
  EXPECT_FALSE(Log::ParseLevel("loud", level));
}

}  // namespace
}  // namespace engine
