/*
 * Checks how the words of the reachability setting are parsed, which source wins when several are
 * set, and how host resolution follows the outcome. The override and the environment variable
 * outlive a test, so the fixture clears both before and after each one.
 */
#include "engine/net/reachability.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace engine {
namespace {

class ReachabilityTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    SetReachabilityOverride(std::nullopt);
    ::unsetenv("TIDELET_REACHABILITY");
  }
};

TEST_F(ReachabilityTest, ParsesTheWordsOfTheSetting) {
  EXPECT_EQ(ParseReachability("none"), Reachability::NotReachable);
  EXPECT_EQ(ParseReachability("Carrier"), Reachability::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(ParseReachability("LAN"), Reachability::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(ParseReachability("wifi"), std::nullopt);
  EXPECT_EQ(ParseReachability(""), std::nullopt);
}

TEST_F(ReachabilityTest, OverrideBeatsEnvironmentWhichBeatsInterfaces) {
  // Taken with neither override nor variable set, so it holds whatever this machine's interfaces
  // give; the end of the test compares against it.
  const Reachability fromInterfaces = GetReachability();

  ::setenv("TIDELET_REACHABILITY", "carrier", 1);
  EXPECT_EQ(GetReachability(), Reachability::ReachableViaCarrierDataNetwork);
  SetReachabilityOverride(Reachability::NotReachable);
  EXPECT_EQ(GetReachability(), Reachability::NotReachable);
  SetReachabilityOverride(std::nullopt);
  EXPECT_EQ(GetReachability(), Reachability::ReachableViaCarrierDataNetwork);

  ::setenv("TIDELET_REACHABILITY", "sometimes", 1);
  // An unknown word counts as no setting at all, so the answer of the interfaces comes back.
  EXPECT_EQ(GetReachability(), fromInterfaces);
}

TEST_F(ReachabilityTest, ResolveHostAnswersForNamesAndFailsOffline) {
  EXPECT_TRUE(ResolveHost("localhost"));
  EXPECT_TRUE(ResolveHost("127.0.0.1"));
  EXPECT_FALSE(ResolveHost(""));

  SetReachabilityOverride(Reachability::NotReachable);
  EXPECT_FALSE(ResolveHost("localhost"));
  SetReachabilityOverride(Reachability::ReachableViaLocalAreaNetwork);
  EXPECT_TRUE(ResolveHost("localhost"));

  ::setenv("TIDELET_REACHABILITY", "none", 1);
  SetReachabilityOverride(std::nullopt);
  // Even a numeric address fails once the environment says none.
  EXPECT_FALSE(ResolveHost("127.0.0.1"));
}

}  // namespace
}  // namespace engine
