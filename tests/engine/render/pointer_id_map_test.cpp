/*
 * Checks how touches are given small ids: the lowest free one on press, kept until release.
 * Scripted sessions replay presses and releases on one device against a new map and compare the id
 * after each step; separate tests cover several devices and releasing everything at once.
 */
#include "engine/render/pointer_id_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Steps of a touch session: a finger (on device 1) goes down or up, and the id the map answers.
struct Step {
  char action;  // 'd' down, 'u' up
  int64_t finger;
  // For an up step, the id the finger held until then, or -1 if it was not down.
  int expectedId;
};

struct Session {
  std::string name;
  std::vector<Step> steps;
};

void PrintTo(const Session& s, std::ostream* os) { *os << s.name; }

class PointerIdMapSessions : public ::testing::TestWithParam<Session> {};

TEST_P(PointerIdMapSessions, GivesTheExpectedIds) {
  PointerIdMap map;
  int n = 0;
  for (const Step& step : GetParam().steps) {
    // Any action other than 'd' counts as a release.
    int id = step.action == 'd' ? map.Press(1, step.finger) : map.Release(1, step.finger);
    EXPECT_EQ(id, step.expectedId) << "step " << n << " (" << step.action << " " << step.finger << ")";
    ++n;
  }
}

// Real finger ids are huge and arbitrary; the engine wants small ids in press order.
INSTANTIATE_TEST_SUITE_P(
    Sessions, PointerIdMapSessions,
    ::testing::Values(
        Session{"InPressOrder", {{'d', 9000000000001, 0}, {'d', 42, 1}, {'d', -5, 2}}},
        Session{"LowestFreedIdIsReused",
                {{'d', 100, 0}, {'d', 200, 1}, {'d', 300, 2}, {'u', 200, 1}, {'u', 100, 0}, {'d', 400, 0},
                 {'d', 500, 1}, {'d', 600, 3}}},
        Session{"RepeatedDownKeepsItsId", {{'d', 100, 0}, {'d', 100, 0}, {'d', 200, 1}}},
        Session{"UpOfUnknownFingerIsMinusOne", {{'u', 100, -1}, {'d', 100, 0}, {'u', 100, 0}, {'u', 100, -1}}},
        Session{"AllUpStartsAgainAtZero", {{'d', 1, 0}, {'d', 2, 1}, {'u', 2, 1}, {'u', 1, 0}, {'d', 3, 0}}}),
    [](const auto& info) { return info.param.name; });

TEST(PointerIdMapTest, SameFingerNumberOnTwoDevicesIsTwoPointers) {
  PointerIdMap map;
  EXPECT_EQ(map.Press(1, 5), 0);
  EXPECT_EQ(map.Press(2, 5), 1);
  // The device is part of the key, so releasing finger 5 on device 1 must leave finger 5 on device
  // 2 with id 1.
  EXPECT_EQ(map.Find(2, 5), 1);
  EXPECT_EQ(map.Release(1, 5), 0);
  EXPECT_EQ(map.Find(1, 5), -1);
  EXPECT_EQ(map.Find(2, 5), 1);
  EXPECT_EQ(map.Count(), 1);
}

TEST(PointerIdMapTest, ReleaseAllReturnsTheIdsInUseAndFreesThem) {
  PointerIdMap map;
  map.Press(1, 10);
  map.Press(1, 20);
  map.Press(1, 30);
  map.Release(1, 20);
  // The presses got 0, 1 and 2, and finger 20 gave back 1, which leaves 0 and 2 in ascending
  // order.
  EXPECT_EQ(map.ReleaseAll(), (std::vector<int>{0, 2}));
  EXPECT_EQ(map.Count(), 0);
  EXPECT_EQ(map.Find(1, 10), -1);
  // Finger 30 held 2 before; nothing of that is remembered, so it gets the lowest id.
  EXPECT_EQ(map.Press(1, 30), 0);
}

}  // namespace
}  // namespace engine
