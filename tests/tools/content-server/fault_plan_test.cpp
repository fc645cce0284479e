/*
 * Checks how fault texts are read and how a plan picks the fault for a request path, without
 * starting a server. ParseFault turns a text into a fault or an error message, and DescribeFault
 * writes it back in one fixed form, which lets the tests compare faults as text. FaultPlan takes
 * whole "path=fault" lines through Apply and answers lookups through Match.
 */
#include "fault_plan.h"

#include <gtest/gtest.h>

namespace tools {
namespace {

TEST(FaultPlanTest, ReadsEachKindOfFault) {
  struct Case {
    const char* spec;
    const char* described;  // "" when the fault text must be refused
    const char* reason;     // part of the refusal
  };
  // A delay is described first whichever way round it was written, and spaces are dropped. A delay
  // may join a status, but a status and a close cannot stand together.
  const Case cases[] = {
      {"status:500", "status:500", ""},
      {"delay:10000", "delay:10000", ""},
      {"body-cut:100", "body-cut:100", ""},
      {"body-cut:0", "body-cut:0", ""},
      {"close", "close", ""},
      {"max-body:8192", "max-body:8192", ""},
      {"max-body:big", "", "byte count"},
      {" delay:2000 , status:503 ", "delay:2000,status:503", ""},
      {"status:503,delay:2000", "delay:2000,status:503", ""},
      {"status:99", "", "from 100 to 599"},
      {"status:abc", "", "from 100 to 599"},
      {"delay:-5", "", "milliseconds"},
      {"body-cut:", "", "byte count"},
      {"close:1", "", "unknown fault"},
      {"status:500,close", "", "only a delay"},
      {"teapot", "", "unknown fault"},
      {"", "", "empty"},
      {"down", "", "stop the server process"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<Fault> fault = ParseFault(c.spec, error);
    if (*c.described) {
      // Fatal, because the next line reads the fault and there must be one.
      ASSERT_TRUE(fault) << c.spec << ": " << error;
      EXPECT_EQ(DescribeFault(*fault), c.described) << c.spec;
    } else {
      EXPECT_FALSE(fault) << c.spec;
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.spec << ": " << error;
    }
  }
}

TEST(FaultPlanTest, TheLongestMatchingPrefixWins) {
  FaultPlan plan;
  std::string error;
  ASSERT_TRUE(plan.Apply("/app=status:500", error)) << error;
  ASSERT_TRUE(plan.Apply("/app/version=delay:100", error)) << error;
  ASSERT_TRUE(plan.Apply(" /q.php = close ", error)) << error;

  auto described = [&](const char* path) {
    std::optional<Fault> fault = plan.Match(path);
    return fault ? DescribeFault(*fault) : std::string("none");
  };
  // Both prefixes fit this path. The longer one decides alone: its delay is not combined with the
  // status set for /app.
  EXPECT_EQ(described("/app/version/net.quorbel.tideletplay_phone"), "delay:100");
  EXPECT_EQ(described("/app/list"), "status:500");
  EXPECT_EQ(described("/q.php"), "close");
  EXPECT_EQ(described("/version/x_phone"), "none");
  // The path is shorter than the prefix /app, so it does not match.
  EXPECT_EQ(described("/ap"), "none");

  // "none" removes the entry instead of storing an empty fault, so the shorter prefix /app takes
  // over again and two of the three entries are left.
  ASSERT_TRUE(plan.Apply("/app/version=none", error));
  EXPECT_EQ(described("/app/version/x_phone"), "status:500");
  EXPECT_EQ(plan.List().size(), 2u);
}

TEST(FaultPlanTest, RefusesLinesWithoutAPath) {
  FaultPlan plan;
  // In turn: no equals sign, an empty path, a path without its leading slash, and a good path with
  // an unknown fault.
  for (const char* line : {"status:500", "=status:500", "q.php=status:500", "/q.php=teapot"}) {
    std::string error;
    EXPECT_FALSE(plan.Apply(line, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
  EXPECT_TRUE(plan.List().empty());
}

}  // namespace
}  // namespace tools
