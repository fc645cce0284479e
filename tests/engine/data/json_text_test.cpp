/*
 * Checks two JSON helpers: ParseJson, which turns text into a document or a problem message, and
 * JsonNumber, which turns a parsed value into a number of a given type or into nothing. Many of
 * the inputs sit right at a limit or just past it, so that a shifted bound shows up here.
 */
#include "engine/data/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Nested(2) gives "[[]]", which is valid JSON, so only its depth can be a reason to refuse it.
std::string Nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(ParseJson, RefusesWhatIsNotJsonOrNestsTooDeep) {
  struct Case {
    std::string text;
    bool ok;
    const char* problem;
  };
  const Case cases[] = {
      {R"({"a": [1, {"b": null}]})", true, ""},
      {Nested(kMaxJsonDepth), true, ""},
      {Nested(kMaxJsonDepth + 1), false, "nested deeper than 128 levels"},
      {"{\"k\":" + Nested(100000) + "}", false, "nested deeper than 128 levels"},
      {"{ \"a\": ", false, "not valid JSON"},
      {"", false, "not valid JSON"},
  };
  for (const Case& c : cases) {
    nlohmann::json out;
    std::string problem;
    EXPECT_EQ(ParseJson(c.text, out, problem), c.ok) << c.text.substr(0, 40);
    EXPECT_EQ(problem, c.problem) << c.text.substr(0, 40);
    // A refused text must leave no half-built document for the caller to pick up.
    if (!c.ok) {
      EXPECT_TRUE(out.is_null());
    }
  }
  // An ordered document and a limit of the caller's own work too: nine levels against 8, and the
  // message quotes that 8.
  nlohmann::ordered_json ordered;
  std::string problem;
  EXPECT_FALSE(ParseJson(Nested(9), ordered, problem, 8));
  EXPECT_EQ(problem, "nested deeper than 8 levels");
}

TEST(JsonNumber, GivesOnlyNumbersThatFitTheType) {
  auto parse = [](const char* text) { return nlohmann::json::parse(text); };
  EXPECT_EQ(JsonNumber<int>(parse("7")), 7);
  EXPECT_EQ(JsonNumber<int>(parse("-2147483648")), -2147483647 - 1);
  EXPECT_EQ(JsonNumber<int>(parse("2147483648")), std::nullopt);
  // Fractions are cut toward zero, so -3.9 gives -3 and not -4.
  EXPECT_EQ(JsonNumber<int>(parse("3.9")), 3);
  EXPECT_EQ(JsonNumber<int>(parse("-3.9")), -3);
  EXPECT_EQ(JsonNumber<int>(parse("1e30")), std::nullopt);
  EXPECT_EQ(JsonNumber<int>(parse("1e300")), std::nullopt);
  // This is 2^64 - 1; a plain cast to int64_t would turn it into -1.
  EXPECT_EQ(JsonNumber<int64_t>(parse("18446744073709551615")), std::nullopt);
  EXPECT_EQ(JsonNumber<int64_t>(parse("9223372036854775807")), INT64_MAX);
  EXPECT_EQ(JsonNumber<int64_t>(parse("9.3e18")), std::nullopt);
  EXPECT_EQ(JsonNumber<float>(parse("1e39")), std::nullopt);
  EXPECT_EQ(JsonNumber<float>(parse("1e38")), 1e38f);
  EXPECT_EQ(JsonNumber<double>(parse("1e300")), 1e300);
  EXPECT_EQ(JsonNumber<float>(parse("\"1\"")), std::nullopt);
  EXPECT_EQ(JsonNumber<int>(parse("true")), std::nullopt);
}

}  // namespace
}  // namespace engine
