/*
 * Plays the race in its scene: buttons are pressed, taps go through the harness, time moves by
 * frames, and the checks read the runners, the camera, the strips and the overlay. Open builds a
 * loader and its framework from a seed, and StartRace goes on to the moment the race begins. Tests
 * that open a race for each case destroy the loader afterwards, so the next Open starts without
 * the earlier one. The score and strip tests call the methods directly, without a countdown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/dev/qb_activity_loader.h"
#include "app/dev/running/running_bg_scroll.h"
#include "app/dev/running/running_framework.h"
#include "app/dev/running/running_interactive.h"
#include "app/dev/running/ui_running.h"
#include "app/dev/scene_find.h"
#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/app/dev/activity_fixture.h"

namespace Quorbel::Dev::testing {
namespace {

using Type = RunningGameCharacterType;

const char* CardName(Type type) {
  switch (type) {
    case Type::Nerrit: return "card_tidelet";
    case Type::Whale: return "card_whale";
    default: return "card_crab";
  }
}

// Open sets the three pointers anew; once a test has destroyed the loader they must not be used
// until then.
class RunningRaceTest : public ActivityTest {
 protected:
  void SetUp() override {
    SetUpEngine("running");
  }

  void Open(std::uint64_t seed = 1) {
    // Seeded before the loader exists, because dressing the rocks already draws in the framework's
    // Awake.
    engine::Random::Seed(seed);
    engine::GameObject* loaderObject = engine::GameObject::Create("QBActivityLoader");
    loader = loaderObject->AddComponent<QBActivityLoader>();
    // Gives the loader time to create the framework and run its Start, which finds the overlay
    // read below.
    StepFrames(2);
    framework = dynamic_cast<RunningFramework*>(loader->currentFramework.get());
    ASSERT_NE(framework, nullptr);
    ui = framework->uIRunning.get();
    ASSERT_NE(ui, nullptr);
  }
  engine::ui::Button* ButtonNamed(const char* name) {
    engine::GameObject* object = FindInScene(name);
    return object ? object->GetComponent<engine::ui::Button>() : nullptr;
  }
  void Pick(Type type) { ButtonNamed(CardName(type))->Press(); }
  /// Picked, started, through the countdown: the race has begun.
  void StartRace(Type type) {
    Pick(type);
    ButtonNamed("btn_start")->Press();
    // isTouchBen turns false at the top of CorGameLogic, so this waits out the countdown, for 6 s
    // at most.
    ASSERT_TRUE(RunUntil([] { return !QBBaseFramework::isTouchBen; }, 6));
  }
  RunningInteractive* Player() { return framework->player.get(); }
  /// A finger on the play field, as a child taps to run.
  void TapField() { harness.Tap(800, 450); }
  /// Runs fixed steps' worth of frames until the condition holds.
  template <class F>
  bool RaceUntil(F&& condition, double seconds) { return RunUntil(std::forward<F>(condition), seconds); }

  QBActivityLoader* loader = nullptr;
  RunningFramework* framework = nullptr;
  UIRunning* ui = nullptr;
};

TEST_F(RunningRaceTest, TheStartButtonWaitsForAPick) {
  Open();
  engine::ui::Button* start = ButtonNamed("btn_start");
  ASSERT_NE(start, nullptr);
  EXPECT_FALSE(start->interactable());
  EXPECT_NE(start->GetComponent<engine::ui::Image>()->color, engine::Color::white()) << "a disabled start is grey";
  start->Press();
  StepFrames(5);
  EXPECT_EQ(framework->gameState, RunnigGameState::CharacterSelect) << "start pressed before a pick";

  Pick(Type::Whale);
  EXPECT_TRUE(start->interactable());
  EXPECT_EQ(start->GetComponent<engine::ui::Image>()->color, engine::Color::white());
  start->Press();
  EXPECT_EQ(framework->gameState, RunnigGameState::RuntimeGame);
  EXPECT_FALSE(FindInScene("character_select_root")->activeSelf());
}

struct OpponentCase {
  Type pick;
  std::set<Type> opponents;
};

TEST_F(RunningRaceTest, TheOpponentsAreTheTwoOthersInEitherLaneStartingAt4_5To6) {
  const OpponentCase cases[] = {
      {Type::Nerrit, {Type::Whale, Type::Crab}},
      {Type::Whale, {Type::Nerrit, Type::Crab}},
      {Type::Crab, {Type::Whale, Type::Nerrit}},
  };
  for (const OpponentCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pick));
    Open();
    std::set<Type> upLanes;
    // If both lanes are equally likely, twelve draws give the same arrangement every time once in
    // 2048. The seed is fixed, so the outcome repeats from run to run.
    for (int i = 0; i < 12; ++i) {
      framework->SetPlayerCharacter(c.pick);
      ASSERT_EQ(framework->lstCharacterTypes.size(), 3u);
      EXPECT_EQ(framework->lstCharacterTypes[2], c.pick);
      EXPECT_EQ((std::set<Type>{framework->lstCharacterTypes[0], framework->lstCharacterTypes[1]}), c.opponents);
      upLanes.insert(framework->lstCharacterTypes[0]);
    }
    EXPECT_EQ(upLanes, c.opponents) << "twelve picks put the same opponent in the top lane";

    StartRace(c.pick);
    // By now UpdateMove has turned the taps into speed: 3.5 + 0.5 * 2 = 4.5 at least and 3.5 + 0.5
    // * 5 = 6.0 at most. Opponents draw no new taps before 2 s.
    StepFrames(1);
    for (auto& opponent : framework->lstCharacter) {
      EXPECT_GE(opponent->nTouchCount, 2);
      EXPECT_LE(opponent->nTouchCount, 5);
      EXPECT_FLOAT_EQ(opponent->fSpeedRate, 0.5f);
      EXPECT_GE(opponent->GetSpeed(), 4.5f);
      EXPECT_LE(opponent->GetSpeed(), 6.0f);
    }
    EXPECT_EQ(Player()->nTouchCount, 0);
    engine::DestroyImmediate(loader->gameObject());
    StepFrames(1);
  }
}

TEST_F(RunningRaceTest, WithoutTapsTheChildsRunnerNeeds25SecondsOfRaceTime) {
  Open();
  StartRace(Type::Nerrit);
  ASSERT_TRUE(RaceUntil([this] { return !Player()->IsAlive(); }, 40));
  // 87.5 units at 3.5 a second take 25 s. The finish falls on the first step at or past the line,
  // so the time may run over by part of a step.
  EXPECT_NEAR(Player()->fTotalMoveTime, 25.0f, 0.02f);
  EXPECT_FLOAT_EQ(Player()->GetSpeed(), 0.0f) << "a finished runner stands";
  EXPECT_GE(Player()->GetMoveDistance(), RunningFramework::fMaxMoveDistance);
}

struct DelayCase {
  Type type;
  float delay;
};

TEST_F(RunningRaceTest, TapsFasterThanTheTouchDelayCountOncePerDelay) {
  const DelayCase cases[] = {{Type::Nerrit, 0.3f}, {Type::Whale, 0.5f}, {Type::Crab, 0.2f}};
  for (const DelayCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Open();
    StartRace(c.type);
    RunningInteractive* runner = Player();
    EXPECT_FLOAT_EQ(runner->fTouchDelay, c.delay);
    // The first tap counts at once, as no delay is running; the gaps are measured from here.
    TapField();
    EXPECT_EQ(runner->nTouchCount, 1);
    // A tap every frame: only the first after each delay counts.
    const double start = engine::Time::timeAsDouble();
    std::vector<double> counted{start};
    int last = 1;
    // Only TapField moves time on in this loop. Even the whale's 0.5 s delay leaves room for taps
    // near 0.5, 1.0 and 1.5 s, enough for the three entries required below.
    while (engine::Time::timeAsDouble() - start < 1.9) {
      TapField();
      if (runner->nTouchCount != last) {
        last = runner->nTouchCount;
        counted.push_back(engine::Time::timeAsDouble());
      }
    }
    ASSERT_GE(counted.size(), 3u);
    for (size_t i = 1; i < counted.size(); ++i) {
      const double gap = counted[i] - counted[i - 1];
      EXPECT_GE(gap, c.delay - 1e-3) << "a tap counted inside the delay";
      EXPECT_LE(gap, c.delay + 0.1) << "the delay ran out without the next tap counting";
    }
    engine::DestroyImmediate(loader->gameObject());
    StepFrames(1);
  }
}

struct FastCase {
  int taps;
  bool fast;
};

TEST_F(RunningRaceTest, TheTenthCountedTapRunsFastAndASilentBeatDropsBack) {
  const FastCase cases[] = {{9, false}, {10, true}};
  for (const FastCase& c : cases) {
    SCOPED_TRACE(c.taps);
    Open();
    StartRace(Type::Crab);
    RunningInteractive* runner = Player();
    // Waiting out the delay makes each tap count. The crab's delay is the shortest, 0.2 s, so the
    // pauses stay well under a beat.
    while (runner->nTouchCount < c.taps) {
      TapField();
      ASSERT_TRUE(RaceUntil([runner] { return !runner->IsTouchDelay(); }, 1));
    }
    // Time for the "touch" animation to give way to the run state checked below.
    StepFrames(20);
    engine::Animator* animator = runner->GetAnim();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(runner->nFastStage, c.fast ? 1 : 0);
    EXPECT_EQ(animator->GetBool("isFast"), c.fast);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(c.fast ? "run_fast" : "run"));
    EXPECT_FLOAT_EQ(runner->bubbleParticle->startLifetime, c.fast ? 2.0f : 1.0f);
    EXPECT_FLOAT_EQ(runner->bubbleParticle->simulationSpeed, c.fast ? 4.0f : 2.0f);
    // Nine taps give 3.5 + 0.2 * 9 = 5.3, ten give 5.5.
    EXPECT_NEAR(runner->GetSpeed(), 3.5f + 0.2f * c.taps, 1e-4f);

    // No touch for a whole beat: the count goes, the fast stage with it.
    ASSERT_TRUE(RaceUntil([runner] { return runner->nTouchCount == 0; }, 4.1));
    // DecreaseSpeed clears the count but not fMoveSpeed, which follows on the next UpdateMove. The
    // wait above is a little over two beats, as the last tap may fall early in the first.
    StepFrames(2);
    EXPECT_EQ(runner->nFastStage, 0);
    EXPECT_FALSE(animator->GetBool("isFast"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("run"));
    EXPECT_FLOAT_EQ(runner->bubbleParticle->startLifetime, 1.0f);
    EXPECT_FLOAT_EQ(runner->bubbleParticle->simulationSpeed, 2.0f);
    EXPECT_NEAR(runner->GetSpeed(), 3.5f, 1e-4f);
    engine::DestroyImmediate(loader->gameObject());
    StepFrames(1);
  }
}

struct RankCase {
  float fTime;
  int previous;
  int shown;
};

TEST_F(RunningRaceTest, ShownTimesStrictlyRise) {
  const RankCase cases[] = {
      {12.9f, 11, 12},  // later whole second: as it is
      {12.3f, 12, 13},  // the same whole second: one more
      {11.7f, 13, 14},  // below the last shown: the last shown and one
      {0.4f, 0, 1},     // under a second, first in: above the start value
  };
  // The fraction is dropped, not rounded: 12.9 after 11 gives 12.
  for (const RankCase& c : cases) EXPECT_EQ(UIRunning::RankTime(c.fTime, c.previous), c.shown) << c.fTime;
}

TEST_F(RunningRaceTest, TheScoreRowsFollowTheLanesWithMedalsInFinishingOrder) {
  Open();
  framework->SetPlayerCharacter(Type::Crab);
  // The state is set by hand and no frame is stepped, so neither the countdown nor the race runs;
  // only the finishes reported below count.
  framework->SetGameState(RunnigGameState::RuntimeGame);
  const std::pair<const char*, float> finishes[] = {{"ch_bottom", 16.2f}, {"ch_center", 16.8f}, {"ch_up", 16.1f}};
  // 16.2 shows 16; 16.8 falls in the same second and shows 17; 16.1 is reported last and, being
  // below 17, shows 18. Medals follow the order of the calls, not the times.
  for (const auto& [lane, time] : finishes) ui->ReciveRankSignal(lane, time);
  const std::pair<const char*, const char*> rows[] = {
      {"row_bottom", "16\""}, {"row_center", "17\""}, {"row_up", "18\""}};
  int place = 1;
  for (const auto& [row, text] : rows) {
    SCOPED_TRACE(row);
    engine::GameObject* rowObj = FindInScene(row);
    ASSERT_NE(rowObj, nullptr);
    auto* medal = FindUnder(rowObj->transform(), "medal")->GetComponent<engine::ui::Image>();
    EXPECT_EQ(medal->sprite->name(), "game_run_prize_0" + std::to_string(place++));
    EXPECT_EQ(FindUnder(rowObj->transform(), "score")->GetComponent<engine::ui::Text>()->text(), text);
  }
  EXPECT_EQ(framework->gameState, RunnigGameState::Ending) << "the third finish ends the race";
}

TEST_F(RunningRaceTest, TheCameraFollowsOnlyBetween4And87_5) {
  Open();
  StartRace(Type::Whale);
  engine::Transform* camera = framework->traceCamera->transform();
  int followed = 0;
  while (Player()->IsAlive()) {
    TapField();
    // Read after the tap, which also steps the race. The runner may have finished during it, and
    // past the line the camera no longer follows, hence the second IsAlive test below.
    const float d = Player()->GetMoveDistance();
    const float x = camera->position().x;
    if (d < RunningFramework::kCameraLead) {
      EXPECT_FLOAT_EQ(x, 0.0f) << "at " << d;
    } else if (Player()->IsAlive()) {
      EXPECT_NEAR(x, d - 4, 1e-3f) << "at " << d;
      ++followed;
    }
    ASSERT_LT(engine::Time::timeAsDouble(), 120.0);
  }
  EXPECT_GT(followed, 100);
  const float stopped = camera->position().x;
  EXPECT_LE(stopped, 87.5f - 4 + 1e-3f);
  // The last followed step is at or before the line, so the camera stops short of 83.5 by less
  // than one step's run, for which 0.5 leaves room.
  EXPECT_GT(stopped, 87.5f - 4 - 0.5f);
  StepFrames(120);
  EXPECT_FLOAT_EQ(camera->position().x, stopped) << "the camera moved after the finish";
}

struct ScrollCase {
  int steps;  // of 0.5 units each
  int next;   // the panel to move next, after them
};

TEST_F(RunningRaceTest, AStripMovesThePanelLeftBehindAheadByTwiceItsLength) {
  Open();
  // The race is still at the selection screen, so only the calls below move this strip.
  RunningBGScroll* strip = framework->lstBGScroll.front().get();
  ASSERT_NE(strip, nullptr);
  const float length = strip->fMaxMoveDistance;
  ASSERT_GT(length, 0);
  const float first = strip->lstScrollObj[0]->transform()->localPosition().x;
  const float second = strip->lstScrollObj[1]->transform()->localPosition().x;
  // Awake shifted both panels by the same amount, so their distance is still the length.
  EXPECT_NEAR(second - first, length, 1e-4f);
  // A panel moves on the first step that finds length + 6 units run since
  // the last move (38 for 32-unit panels): 76 half units, then one more;
  // the step that moves a panel counts too.
  ASSERT_FLOAT_EQ(length, 32.0f);
  const ScrollCase cases[] = {{76, 0}, {1, 1}, {75, 1}, {1, 0}, {75, 0}, {1, 1}};
  for (const ScrollCase& c : cases) {
    // Over 229 steps in all, panel 0 moves on step 77, panel 1 on step 153 and panel 0 again on
    // step 229. The index going from 1 back to 0 shows a strip of two panels.
    for (int i = 0; i < c.steps; ++i) strip->UpdateMove(0.5f);
    EXPECT_EQ(strip->nCurrentVisableBGIndex, c.next) << c.steps << " steps, run " << strip->fMoveDistance;
  }
  // Two moves of 64 for panel 0, one for panel 1.
  EXPECT_NEAR(strip->lstScrollObj[0]->transform()->localPosition().x, first + 4 * length, 1e-3f);
  EXPECT_NEAR(strip->lstScrollObj[1]->transform()->localPosition().x, second + 2 * length, 1e-3f);
}

}  // namespace
}  // namespace Quorbel::Dev::testing
