/*
 * Tests the bubble game by stepping time by hand and replacing the spawner's random source with
 * scripted draws. Some tests use a spawner alone and call SpawnObj or Init on it directly; others
 * open the whole activity and follow its timed routines through logic, ending and replay. Bubbles
 * are tapped by calling TouchBeginEvent, and results are read from public fields, the score text,
 * the playing clips and the stored preferences. The counters are static, so they are checked
 * without going through any object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/dev/bubbletap/bubble_spawn_controller.h"
#include "app/dev/bubbletap/bubble_tap_framework.h"
#include "app/dev/bubbletap/bubble_tap_interactive.h"
#include "app/dev/bubbletap/ui_bubble_tap.h"
#include "engine/anim/animator.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/scene/renderer_2d.h"
#include "tests/app/dev/activity_fixture.h"

namespace Quorbel::Dev::testing {
namespace {

class BubbleTapTest : public ActivityTest {
 protected:
  void SetUp() override {
    SetUpEngine("bubbletap");
    engine::SceneManager::RegisterScene("Activity", [] {});
    BubbleSpawnController::SetRandomSource([this](int min, int max) { return Draw(min, max); });
  }

  /// A spawner alone, without the activity.
  BubbleSpawnController* Spawner() {
    // Created on first use and then shared by all calls within a test.
    if (!spawner) spawner = engine::GameObject::Create("BubbleSpawn")->AddComponent<BubbleSpawnController>();
    return spawner;
  }

  /// A bubble of template `index` at the middle point, rising at 1 unit/s.
  BubbleTapInteractive* Spawn(int index) {
    draws = {1, 0, 0};  // a, k, e
    // The point count is odd, so half of it, rounded down, is the middle: of 13 points it is index
    // 6, at x 0.
    engine::GameObject* created = Spawner()->SpawnObj(index, Spawner()->nPointCount / 2);
    EXPECT_NE(created, nullptr);
    return created ? created->GetComponent<BubbleTapInteractive>() : nullptr;
  }

  /// Lets a touch animation run back to the still picture.
  void SettleTouch(BubbleTapInteractive* bubble) {
    // CorAni resets its handle when the still picture is back, so a handle that no longer runs
    // marks the end of the touch. This does not suit a popped bubble, which never goes back to the
    // still picture.
    ASSERT_TRUE(RunUntil([bubble] { return !bubble->corAni.IsRunning(); }, 2));
  }

  std::string ScoreOnScreen() const {
    // The substitute text makes a missing score field show up as a readable mismatch.
    return UIBubbleTap::txtScore ? UIBubbleTap::txtScore->text() : std::string("(no score text)");
  }

  BubbleSpawnController* spawner = nullptr;
};

TEST_F(BubbleTapTest, ScoreShowsTwoDigitsFromTheStartAndCountsASmallPop) {
  engine::GameObject* activity = OpenActivity("bubbletap");
  ASSERT_NE(activity, nullptr);
  // Lets the start methods run, so that the text has been set and the count zeroed before the
  // first check.
  StepFrames(2);
  EXPECT_EQ(ScoreOnScreen(), "00");

  BubbleTapInteractive* small = Spawn(1);  // the crab: one tap
  ASSERT_NE(small, nullptr);
  ASSERT_FALSE(small->isBigBubble);
  small->TouchBeginEvent();
  EXPECT_EQ(ScoreOnScreen(), "01");
  EXPECT_EQ(BubbleTapFramework::nPopBubbleCount(), 1);

  struct Case { int score; const char* shown; };
  // The format sets a minimum width of two digits, so 5 gets a leading zero and 123 is shown in
  // full.
  for (Case c : {Case{5, "05"}, Case{42, "42"}, Case{123, "123"}}) {
    BubbleTapFramework::nPopBubbleCount(c.score);
    EXPECT_EQ(ScoreOnScreen(), c.shown) << c.score;
  }
}

TEST_F(BubbleTapTest, BigBubbleCracksTurnsYellowAndPopsAtTheThirdTap) {
  BubbleTapInteractive* big = Spawn(0);  // the whale: three taps
  ASSERT_NE(big, nullptr);
  ASSERT_TRUE(big->isBigBubble);
  ASSERT_EQ(big->nTouchCount, 3);
  // Three taps need only two pictures, because the last tap pops the bubble instead of cracking
  // it.
  ASSERT_EQ(big->stopMotionColorSprites.size(), 2u);
  ASSERT_TRUE(big->bubbleSprite);

  struct Step {
    int stillIndex;  // -1: the still picture is not checked (popped)
    engine::Color tint;
    std::vector<std::string> sounds;
    int pops;
  };
  const engine::Color white = engine::Color::white();
  const engine::Color yellow = BubbleTapInteractive::kCrackedTint;
  // One row per tap. The sounds count down with the taps left, and only the pop adds the
  // character's voice and raises the count.
  const Step steps[] = {
      {1, white, {"touch_2"}, 0},
      {0, yellow, {"touch_1"}, 0},
      {-1, yellow, {"touch_0", "whale"}, 1},
  };
  int tap = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("tap " + std::to_string(++tap));
    big->TouchBeginEvent();
    // Compares the full list of playing clips, so a sound left over from the tap before would fail
    // the check.
    EXPECT_EQ(PlayingClips(), s.sounds);
    EXPECT_EQ(BubbleTapFramework::nPopBubbleCount(), s.pops);
    const engine::Color c = big->bubbleSprite->color;
    EXPECT_FLOAT_EQ(c.g, s.tint.g);
    EXPECT_FLOAT_EQ(c.b, s.tint.b);
    if (s.stillIndex >= 0) {
      EXPECT_EQ(big->stopMotionSprite->sprite, big->stopMotionColorSprites[static_cast<size_t>(s.stillIndex)]);
      EXPECT_TRUE(big->isAlive);
      SettleTouch(big);
      EXPECT_TRUE(big->stopMotionSprite->enabled()) << "the still picture is back after the touch";
      StepFrames(90);  // the sounds end
    }
  }
  EXPECT_FALSE(big->isAlive);
  // The pop turns the collider off as well as clearing isAlive.
  EXPECT_FALSE(big->GetCol()->enabled());
}

TEST_F(BubbleTapTest, TapsOnAPoppedBubbleDoNothing) {
  BubbleTapInteractive* small = Spawn(3);
  ASSERT_NE(small, nullptr);
  small->TouchBeginEvent();
  ASSERT_FALSE(small->isAlive);
  StepFrames(2);
  small->TouchBeginEvent();
  small->TouchBeginEvent();
  EXPECT_EQ(BubbleTapFramework::nPopBubbleCount(), 1);
  // The count of taps stays at 0 because TouchBeginEvent returns on a dead bubble before it
  // subtracts.
  EXPECT_EQ(small->nTouchCount, 0);
}

TEST_F(BubbleTapTest, UntappedBubbleRisesTwelveUnitsAndIsRemoved) {
  BubbleTapInteractive* bubble = Spawn(4);
  ASSERT_NE(bubble, nullptr);
  // At 4 units per second the 12 units take about 3 seconds, well inside the limit of 5.
  bubble->fMoveSpeed = 4.0f;
  // The Ref turns empty when the object is destroyed, which the last check relies on; the plain
  // bubble pointer could not show that.
  engine::Ref<engine::GameObject> object(bubble->gameObject());
  const float startY = object->transform()->position().y;
  ASSERT_EQ(BubbleSpawnController::nSpawnBubbleCount(), 1);

  ASSERT_TRUE(RunUntil([&] { return !object->activeSelf(); }, 5));
  // Removed by the first step that takes it past 12 units.
  const float moved = object->transform()->position().y - startY;
  EXPECT_GT(moved, 12.0f);
  // The most it can overshoot is one fixed step at speed 4, plus a small allowance for rounding.
  EXPECT_LE(moved, 12.0f + 4.0f * engine::Time::fixedDeltaTime() + 1e-3f);
  // The live count drops on deactivation, half a second before the object itself is destroyed.
  EXPECT_EQ(BubbleSpawnController::nSpawnBubbleCount(), 0);
  // False means that no bubble is left, the reverse of what the name suggests.
  EXPECT_FALSE(Spawner()->IsEmptySpawnObj());
  AdvanceSeconds(0.6);
  EXPECT_FALSE(object) << "destroyed 0.5 s after it went";
}

TEST_F(BubbleTapTest, SpawnPointsRunFromTheRightEdgeOneUnitApart) {
  struct Case { int width, height, offset; };
  for (Case c : {Case{1600, 900, 6}, Case{2400, 1080, 9}, Case{2048, 1536, 4}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    engine::Screen::SetSize(c.width, c.height);
    auto* controller = engine::GameObject::Create("BubbleSpawn")->AddComponent<BubbleSpawnController>();
    // No frame is stepped before these checks, so the points must exist as soon as AddComponent
    // returns.
    EXPECT_EQ(controller->nScreenXOffset, c.offset);
    ASSERT_EQ(controller->nPointCount, 2 * c.offset + 1);
    ASSERT_EQ(controller->lstSpawnPoint.size(), static_cast<size_t>(controller->nPointCount));
    // An offset of 6 gives 13 points, from x 6 down to x -6, all at y -6.
    EXPECT_EQ(controller->lstSpawnPoint.front()->transform()->localPosition(), engine::Vector3(c.offset, -6, 0));
    EXPECT_EQ(controller->lstSpawnPoint.back()->transform()->localPosition(), engine::Vector3(-c.offset, -6, 0));
    EXPECT_EQ(controller->nCameraPlaneDistance, 0) << "camera at z -10";
    // Destroyed at once, so that each screen size starts without the controller of the one before.
    engine::DestroyImmediate(controller->gameObject());
  }
}

TEST_F(BubbleTapTest, SweepDrawsRollTemplateOffsetSignAndSpeedInThatOrder) {
  BubbleSpawnController* controller = Spawner();
  // A rate of 0.5 puts the limit at 50: a roll of 50 still spawns and 51 does not.
  controller->fRate = 0.5f;
  // Point 0: roll 50 spawns template 3, offset a = 2 with sign k = 1 (to the
  // left), speed e = 30. Point 1: roll 51 is above 50 and spawns nothing.
  draws = {50, 3, 2, 1, 30, 51};
  controller->Init();
  StepFrames(1);
  engine::Transform* point0 = controller->lstSpawnPoint[0]->transform();
  ASSERT_EQ(point0->childCount(), 1);
  engine::GameObject* bubble = point0->GetChild(0)->gameObject();
  // Template indices start at 0 and names at 1, so index 3 is "bubble_04".
  EXPECT_EQ(bubble->name(), "bubble_04");
  // The offset is drawn in tenths of a unit: 2 with the left sign gives -0.2.
  EXPECT_NEAR(bubble->transform()->localPosition().x, -0.2f, 1e-5f);
  // A draw of 30 gives speed 4, while the draw of 0 in Spawn gives speed 1.
  EXPECT_FLOAT_EQ(bubble->GetComponent<BubbleTapInteractive>()->fMoveSpeed, 4.0f);
  EXPECT_EQ(bubble->GetComponent<BubbleTapInteractive>()->nResIndex, 3);

  AdvanceSeconds(0.2);
  // Five draws for the first point and one for the second: a failed roll must not use up any
  // further numbers.
  EXPECT_EQ(drawCount, 6);
  EXPECT_EQ(controller->lstSpawnPoint[1]->transform()->childCount(), 0);
  controller->StopSpawn();
}

TEST_F(BubbleTapTest, SortingOrdersCycleFromHundredDownToOne) {
  BubbleSpawnController* controller = Spawner();
  std::vector<int> orders;
  std::vector<float> depths;
  // One more than the 100 orders, so that the last bubble shows the wrap back to 100.
  for (int i = 0; i < 101; ++i) {
    engine::GameObject* bubble = controller->SpawnObj(i % 8, i % controller->nPointCount);
    ASSERT_NE(bubble, nullptr);
    orders.push_back(bubble->GetComponent<engine::SortingGroup>()->sortingOrder);
    depths.push_back(bubble->transform()->localPosition().z);
  }
  struct Case { int bubble, order; };
  // Bubble indices count from 0: index 99 gets order 1 and index 100 starts over. The depth is the
  // negated order, so order 100 lies at z -100.
  for (Case c : {Case{0, 100}, Case{1, 99}, Case{99, 1}, Case{100, 100}}) {
    EXPECT_EQ(orders[static_cast<size_t>(c.bubble)], c.order) << "bubble " << c.bubble + 1;
    EXPECT_FLOAT_EQ(depths[static_cast<size_t>(c.bubble)], static_cast<float>(-c.order));
  }
  // No time passes in the loop, so none of the bubbles has risen far enough to be removed.
  EXPECT_EQ(BubbleSpawnController::nSpawnBubbleCount(), 101);
}

// Play with a spawner that spawns nothing, so that logic ends right after the
// 15 s: what is stored depends only on the pops and the best read at the start.
TEST_F(BubbleTapTest, OnlyAHigherCountIsStoredAsTheBest) {
  // Covers an equal, a lower and a higher count, and a game without pops when the best is 0; only
  // 7 against 5 is stored.
  struct Case { int best, pops; int stored; };
  // 99 is written behind the activity's back: it stays when nothing is stored.
  for (Case c : {Case{5, 5, 99}, Case{5, 4, 99}, Case{5, 7, 7}, Case{0, 0, 99}}) {
    SCOPED_TRACE("best " + std::to_string(c.best) + ", pops " + std::to_string(c.pops));
    // Has to be written before the activity opens, because InitGame reads the best only once.
    engine::PlayerPrefs::SetInt(BubbleTapFramework::kRankKey, c.best);
    engine::GameObject* activity = OpenActivity("bubbletap");
    ASSERT_NE(activity, nullptr);
    auto* framework = activity->GetComponent<BubbleTapFramework>();
    framework->_bubbleSpawnController->fRate = 0;
    StepFrames(2);
    EXPECT_EQ(BubbleTapFramework::nMaxRankPopBubbleCount(), c.best);
    engine::PlayerPrefs::SetInt(BubbleTapFramework::kRankKey, 99);
    BubbleTapFramework::nPopBubbleCount(c.pops);
    // Half a second more than the spawning time, enough for the logic to finish when there are no
    // bubbles to wait for.
    AdvanceSeconds(15.5);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(BubbleTapFramework::kRankKey), c.stored);
    // Activity and overlay both go before the next case opens its own pair.
    engine::DestroyImmediate(activity);
    engine::DestroyImmediate(overlay);
  }
}

TEST_F(BubbleTapTest, LogicWaitsForTheLastBubbleThenTheEndingRaisesTheScore) {
  engine::GameObject* activity = OpenActivity("bubbletap");
  ASSERT_NE(activity, nullptr);
  auto* framework = activity->GetComponent<BubbleTapFramework>();
  StepFrames(2);
  // Spawning has stopped by now, but the latest bubbles are still rising.
  AdvanceSeconds(15.5);
  ASSERT_TRUE(framework->_bubbleSpawnController->IsEmptySpawnObj());
  std::vector<BubbleTapInteractive*> live;
  activity->GetComponentsInChildren(live);
  // At speed 0 they never cover the 12 units, so only the test can remove them.
  for (auto* bubble : live) bubble->fMoveSpeed = 0;  // they stay

  AdvanceSeconds(20);
  ASSERT_TRUE(framework->scoreObj);
  EXPECT_FALSE(framework->scoreObj->activeSelf()) << "still playing while bubbles live";

  live.clear();
  activity->GetComponentsInChildren(live);
  // Deactivation runs OnDisable, which lowers the live count at once, so the next check needs no
  // frame.
  for (auto* bubble : live) bubble->gameObject()->SetActive(false);
  EXPECT_EQ(BubbleSpawnController::nSpawnBubbleCount(), 0);
  AdvanceSeconds(6.2);  // 3 s pause, 3 s of the common ending
  EXPECT_TRUE(framework->scoreObj->activeSelf());
  // The score is up but the button is not, since it follows 2 seconds later.
  EXPECT_FALSE(framework->btnReplay->gameObject()->activeSelf());
  AdvanceSeconds(2.1);
  EXPECT_NEAR(framework->scoreObj->transform()->position().y, 0.0f, 1e-4f);
  EXPECT_TRUE(framework->btnReplay->gameObject()->activeSelf());
}

TEST_F(BubbleTapTest, TwoQuickReplayPressesRunOneReplay) {
  engine::GameObject* activity = OpenActivity("bubbletap");
  ASSERT_NE(activity, nullptr);
  auto* framework = activity->GetComponent<BubbleTapFramework>();
  StepFrames(2);
  // InitGame left the score hidden; showing it here lets the replay be tested without playing a
  // whole game.
  framework->scoreObj->SetActive(true);
  engine::Animator* pop = framework->bigBubbleScore->GetComponent<engine::Animator>();
  ASSERT_NE(pop, nullptr);

  framework->btnReplay->gameObject()->SetActive(true);
  framework->btnReplay->Press();
  StepFrames(10);
  // A second pop would set the animation back to its start, so the time must be greater after the
  // second press than it is here.
  const float popTime = pop->GetCurrentAnimatorStateInfo(0).normalizedTime;
  framework->btnReplay->Press();
  StepFrames(1);
  EXPECT_GT(pop->GetCurrentAnimatorStateInfo(0).normalizedTime, popTime) << "the pop was not played again";
  const std::vector<std::string> playing = PlayingClips();
  EXPECT_EQ(std::count(playing.begin(), playing.end(), "endingpop"), 1);

  // Outlasts the 1.3 seconds that CorReplay waits, so the score is hidden and the handle is free
  // again.
  AdvanceSeconds(1.4);
  EXPECT_FALSE(framework->scoreObj->activeSelf());
  EXPECT_FALSE(framework->corReplay.IsRunning());
}

}  // namespace
}  // namespace Quorbel::Dev::testing
