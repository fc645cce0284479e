/*
 * Plays bread catch from its real templates, frame by frame, and checks the gauge, spawner,
 * catches, steps, tutorial and endings. SetUp prepares the engine, cameras, content names and
 * scripted draws; Open then creates both templates and runs one frame, which on a later run
 * already brings play and the first spawn round. Scripted draws must therefore be queued before
 * Open. Most times are counted from the end of Open, with drains at about 1 s, 2 s and so on, so
 * tests look shortly before or after those moments.
 */
#include "app/dev/bread/bread_framework.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/app_components.h"
#include "app/app_setup.h"
#include "app/dev/bread/bread_player_interactive.h"
#include "app/dev/bread/ui_bread.h"
#include "app/dev/qb_scene_controller.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_sound_manager.h"
#include "app/util/sound_list.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/input/input.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_system.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "engine/runtime/engine_parts.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Dev {
namespace {

using Util::QBListDataManager;
using Util::QBSoundManager;

// The activity's own templates on a 1000 x 500 screen seen by a camera of
// half-height 5: 50 pixels per world unit, world (0, 0) at the centre. The
// spawner's draws come from a queue; when it runs dry every roll is 99, so
// nothing falls unless a test says so.
class BreadTest : public engine::testing::EngineTest {
 protected:
  // Both pointers are null until Open fills them.
  BreadFramework* framework = nullptr;
  BreadPlayerInteractive* player = nullptr;
  std::deque<int> draws;
  // One entry per draw, written as "min..max", in the order the spawner asks.
  std::vector<std::string> drawLog;

  void SetUp() override {
    engine::Screen::SetSize(1000, 500);
    engine::RegisterEngineTypes();
    RegisterAppComponents();
    engine::InstallEngineSystems(engine());
    engine::Resources::SetRoots(DefaultAssetRoots());
    QBListDataManager::activityName = "games";
    QBListDataManager::contentsName = "bread";
    BreadFramework::SetRandomSource([this](int min, int max) {
      // Logged before the queue is looked at, so draws answered by the fallback show up in the log
      // as well.
      drawLog.push_back(std::to_string(min) + ".." + std::to_string(max));
      if (draws.empty()) return max;
      int v = draws.front();
      draws.pop_front();
      return v;
    });

    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>()->orthographicSize = 5;
    engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>()->orthographicSize = 5;
  }
  void TearDown() override {
    // Loaded resources and the screen size are static engine state, so they are put back for the
    // next test.
    engine::Resources::Clear();
    engine::Screen::Reset();
  }

  // Instantiates the two templates as the activity loader does; the next
  // frame starts the play-through.
  void Open(bool firstRun = false) {
    // The call marks the content as already run: IsGameFirstRun is false afterwards and the
    // tutorial is skipped.
    if (!firstRun) QBListDataManager::SetGameFirstRun();
    engine::GameObject* loader = engine::GameObject::Create("Loader");
    const std::string folder = QBListDataManager::GetResourceContentsPath("prefabs");
    engine::GameObject* activity = engine::Instantiate(engine::Resources::Load<engine::Template>(folder + "activity"), loader->transform());
    ASSERT_NE(activity, nullptr);
    ASSERT_NE(engine::Instantiate(engine::Resources::Load<engine::Template>(folder + "bread_ui"), loader->transform()), nullptr);
    framework = activity->GetComponent<BreadFramework>();
    ASSERT_NE(framework, nullptr);
    // The controller's Awake has already found the character by now, before any frame has run.
    player = framework->player.get();
    ASSERT_NE(player, nullptr);
    StepFrames(1);
  }

  // Runs frames until `seconds` after `start` (scaled time).
  void AdvanceTo(double start, double seconds) {
    while (engine::Time::timeAsDouble() < start + seconds - 1e-6) StepFrames(1);
  }
  // Names of the sound manager's clips that are playing.
  static std::vector<std::string> Playing() {
    std::vector<std::string> names;
    // Several sources can sound at once, so the tests ask whether a clip is among them, not which
    // one plays.
    for (auto* s : QBSoundManager::Instance()->gameObject()->GetComponents<engine::AudioSource>())
      if (s->isPlaying() && s->clip()) names.push_back(s->clip()->name());
    return names;
  }
  static bool IsPlaying(const std::string& clip) {
    for (const std::string& name : Playing())
      if (name == clip) return true;
    return false;
  }
  // World y grows upward and window y downward, hence the minus sign: world (3, 2) becomes window
  // (650, 150).
  static engine::Vector2 Window(engine::Vector2 world) { return {500 + 50 * world.x, 250 - 50 * world.y}; }
  void TapWorld(engine::Vector2 world) {
    engine::Vector2 w = Window(world);
    harness.Tap(w.x, w.y);
  }
  float PlayerX() const { return player->transform()->position().x; }
  // A bread made from its template right in the catcher's catch box.
  engine::GameObject* DropOnPlayer(const std::string& kind) {
    auto templ = engine::Resources::Load<engine::Template>(QBListDataManager::GetResourceContentsPath("prefabs") + kind);
    engine::Vector3 at = player->transform()->position();
    // Created directly, not through SpawnBread, so it takes no draws and gets no life routine; it
    // still sits under the spawn root like other bread.
    engine::GameObject* bread = engine::Instantiate(templ, {at.x, at.y + 0.3f, 0}, framework->spawnBreadRoot->transform());
    EXPECT_NE(bread, nullptr);
    // Without gravity the bread stays in the catch box until the physics step reports the contact.
    if (bread) bread->GetComponent<engine::Rigidbody2D>()->gravityScale = 0;
    return bread;
  }
  engine::ui::Slider* Gauge() const { return UIBread::gageSlider.get(); }
};

TEST_F(BreadTest, StartsHalfFullWithOneFingerAndTheBreadTemplatesInPickOrder) {
  Open();
  // The first drain comes one tick into play, so the starting value is still untouched here.
  EXPECT_FLOAT_EQ(BreadFramework::fBreadGage(), 60.0f);
  ASSERT_NE(Gauge(), nullptr);
  EXPECT_FLOAT_EQ(Gauge()->value(), 0.5f);
  EXPECT_EQ(QBBaseFramework::nMaxTouchCount, 1);
  EXPECT_FALSE(QBBaseFramework::isTouchBen);
  EXPECT_TRUE(framework->isRunGame);
  ASSERT_EQ(framework->lstBread.size(), 6u);
  std::vector<std::string> names;
  for (const auto& t : framework->lstBread) names.push_back(t ? t->rootName() : "(missing)");
  EXPECT_EQ(names, (std::vector<std::string>{"normal", "normal", "normal", "special", "special", "minus"}));
  // Compares the shared pointers, so both must hold the very same list object.
  EXPECT_EQ(player->_soundList, framework->_soundList) << "InitGame hands the sound list over";
  ASSERT_NE(framework->uiBread, nullptr);
  EXPECT_FALSE(framework->uiBread->btnReplay->gameObject()->activeSelf()) << "replay stays hidden during play";
}

// The end test only looks at the value right after a drain.
struct EndCase {
  const char* name;
  float afterADrain;  // the gauge set right after a drain
  bool stopsAtNextCheck;
  // The clip that goes with this end of the gauge; where play goes on, it must not be heard.
  const char* sound;
};

class BreadEndTest : public BreadTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(BreadEndTest, TheNextCheckDecides) {
  const EndCase c = GetParam();
  Open();
  const double start = engine::Time::timeAsDouble();
  AdvanceTo(start, 1.5);  // one drain done: 58.5
  ASSERT_FLOAT_EQ(BreadFramework::fBreadGage(), 58.5f);
  // Set halfway between the drains at 1 s and 2 s, so exactly one drain lies between this value
  // and the check.
  BreadFramework::fBreadGage(c.afterADrain);
  AdvanceTo(start, 2.05);
  EXPECT_FLOAT_EQ(BreadFramework::fBreadGage(), c.afterADrain - 1.5f);
  EXPECT_EQ(framework->isRunGame, !c.stopsAtNextCheck);
  EXPECT_EQ(QBBaseFramework::isTouchBen, c.stopsAtNextCheck);
  EXPECT_EQ(IsPlaying(c.sound), c.stopsAtNextCheck) << "playing: " << ::testing::PrintToString(Playing());
}

// After the drain of 1.5 the four cases stand at 120, 121.5, 0.1 and 0. Play goes on while the
// value is above 0 and at most 120, so the first and third continue, and the second and fourth
// stop.
INSTANTIATE_TEST_SUITE_P(Gauge, BreadEndTest,
                         ::testing::Values(EndCase{"ExactlyFullPlaysOn", 121.5f, false, "gauge_full"},
                                           EndCase{"OverFullStops", 123.0f, true, "gauge_full"},
                                           EndCase{"JustAboveEmptyPlaysOn", 1.6f, false, "gauge_empty"},
                                           EndCase{"EmptyStops", 1.5f, true, "gauge_empty"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BreadTest, WithoutACatchFortyDrainsEmptyTheGaugeAndTheBadEndingFollows) {
  Open();
  const double start = engine::Time::timeAsDouble();
  // By now 39 drains have taken 58.5 of the 60, which leaves 1.5 for the fortieth.
  AdvanceTo(start, 39.5);
  EXPECT_FLOAT_EQ(BreadFramework::fBreadGage(), 1.5f);
  EXPECT_TRUE(framework->isRunGame);
  AdvanceTo(start, 40.05);
  EXPECT_FLOAT_EQ(BreadFramework::fBreadGage(), 0.0f);
  EXPECT_FALSE(framework->isRunGame);
  EXPECT_TRUE(IsPlaying("gauge_empty"));
  // Four rises of 0.2 on top of 1.0 give 1.8; the tolerance absorbs the rounding of repeated float
  // additions.
  EXPECT_NEAR(framework->fBlanceRate, 1.8f, 1e-4f) << "a rise at the 10th, 20th, 30th and 40th check";

  engine::GameObject* ending = engine::GameObject::Find("BreadEnding");
  ASSERT_NE(ending, nullptr);
  // Play stops at about 40 s and the ending is due six seconds later, so 45.9 and 46.2 lie on
  // either side of it.
  AdvanceTo(start, 45.9);  // 3 s pause, common ending for 3 s
  EXPECT_FALSE(ending->transform()->GetChild(1)->gameObject()->activeSelf());
  AdvanceTo(start, 46.2);
  EXPECT_FALSE(ending->transform()->GetChild(0)->gameObject()->activeSelf());
  engine::GameObject* bad = ending->transform()->GetChild(1)->gameObject();
  ASSERT_TRUE(bad->activeSelf());
  // The first child of the bad ending carries the animator on which CorGameEnding plays "bad".
  auto* anim = bad->transform()->GetChild(0)->gameObject()->GetComponent<engine::Animator>();
  ASSERT_NE(anim, nullptr);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("bad"));
  EXPECT_TRUE(IsPlaying("ending_bad"));
  EXPECT_FALSE(player->gameObject()->activeSelf());
  EXPECT_FALSE(Gauge()->gameObject()->activeSelf());
  EXPECT_TRUE(framework->uiBread->btnReplay->gameObject()->activeSelf());
}

TEST_F(BreadTest, OverFullShowsTheHappyEnding) {
  Open();
  const double start = engine::Time::timeAsDouble();
  AdvanceTo(start, 0.5);
  // The drain at 1 s leaves 128.5, still above 120, so play stops there. Six more seconds bring
  // the ending at about 7 s, just before the look at 7.2.
  BreadFramework::fBreadGage(130);
  AdvanceTo(start, 7.2);
  engine::GameObject* ending = engine::GameObject::Find("BreadEnding");
  ASSERT_NE(ending, nullptr);
  EXPECT_TRUE(ending->transform()->GetChild(0)->gameObject()->activeSelf());
  EXPECT_FALSE(ending->transform()->GetChild(1)->gameObject()->activeSelf());
  EXPECT_TRUE(IsPlaying("ending_happy"));
  EXPECT_FALSE(player->gameObject()->activeSelf());
}

TEST_F(BreadTest, AMinusBreadFromTwoToMinusOneEndsPlayAtTheNextCheck) {
  Open();
  const double start = engine::Time::timeAsDouble();
  // Just past the first drain, so the catch and its check fit in before the drain at 2 s.
  AdvanceTo(start, 1.2);
  BreadFramework::fBreadGage(2);
  DropOnPlayer("minus");
  StepFrames(3);
  // The catch takes 3 from 2 and the gauge is not clamped at 0; the next drain then makes it -2.5.
  EXPECT_FLOAT_EQ(BreadFramework::fBreadGage(), -1.0f);
  EXPECT_TRUE(framework->isRunGame) << "nothing ends between two checks";
  AdvanceTo(start, 2.05);
  EXPECT_FLOAT_EQ(BreadFramework::fBreadGage(), -2.5f);
  EXPECT_FALSE(framework->isRunGame);
  EXPECT_TRUE(IsPlaying("gauge_empty"));
}

// One spawn attempt per lane: template draw, roll, and (when it spawns) the fall draw.
struct SpawnCase {
  const char* name;
  // Compared with the threshold of 30; a roll at or below it spawns.
  int roll;
  bool spawns;
};

class BreadSpawnTest : public BreadTest, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(BreadSpawnTest, TheRollDecides) {
  const SpawnCase c = GetParam();
  draws = {5, c.roll, 3};  // lane 0: "minus", the roll, the fastest fall
  Open();
  engine::Transform* spawn = framework->spawnBreadRoot->transform();
  // Open's single frame has already run the spawner's first round over all five lanes.
  ASSERT_EQ(spawn->childCount(), c.spawns ? 1 : 0);
  std::vector<std::string> expected{"0..5", "1..99"};
  if (c.spawns) expected.push_back("1..3");
  // With the queue empty, lanes 1 to 4 draw 5 and 99. The roll fails, so none of them asks for a
  // fall draw.
  for (int lane = 1; lane < 5; ++lane) expected.insert(expected.end(), {"0..5", "1..99"});
  EXPECT_EQ(drawLog, expected);
  if (!c.spawns) return;
  engine::GameObject* bread = spawn->GetChild(0)->gameObject();
  EXPECT_NE(bread->name().find("minus"), std::string::npos);
  EXPECT_FLOAT_EQ(bread->transform()->position().x, -4.0f);
  EXPECT_FLOAT_EQ(bread->transform()->position().y, spawn->position().y);
  // A fall draw of 3 gives 3 * 0.1, and the fall factor is still 1.0 this early.
  EXPECT_FLOAT_EQ(bread->GetComponent<engine::Rigidbody2D>()->gravityScale, 0.3f);
}

// The cases take both ends of the roll's range and the two neighbours of the threshold: 30 still
// spawns, 31 does not.
INSTANTIATE_TEST_SUITE_P(Roll, BreadSpawnTest,
                         ::testing::Values(SpawnCase{"OneSpawns", 1, true}, SpawnCase{"ThirtySpawns", 30, true},
                                           SpawnCase{"ThirtyOneDoesNot", 31, false},
                                           SpawnCase{"NinetyNineDoesNot", 99, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BreadTest, BreadThatIsNeverCaughtIsGoneSevenSecondsAfterItsCreation) {
  draws = {0, 1, 1};  // a slow normal bread in lane 0, away from the catcher in lane 2
  Open();
  const double start = engine::Time::timeAsDouble();
  ASSERT_EQ(framework->spawnBreadRoot->transform()->childCount(), 1);
  // A reference turns false once its object is destroyed, which a plain pointer could not show.
  engine::Ref<engine::GameObject> bread = framework->spawnBreadRoot->transform()->GetChild(0)->gameObject();
  // The looks at 6.9 s and 7.05 s enclose the end of the bread's seven-second life.
  AdvanceTo(start, 6.9);
  EXPECT_TRUE(bread);
  AdvanceTo(start, 7.05);
  EXPECT_FALSE(bread);
}

struct CatchCase {
  // Used both as the template's name and as the name of the test case.
  const char* kind;
  float gain;
  const char* pose;
  const char* sound;
  const char* effect;  // "" for none
};

class BreadCatchTest : public BreadTest, public ::testing::WithParamInterface<CatchCase> {};

TEST_P(BreadCatchTest, TheBreadsNameDecides) {
  const CatchCase c = GetParam();
  Open();
  engine::GameObject* bread = DropOnPlayer(c.kind);
  engine::Ref<engine::GameObject> caught = bread;
  // A few frames let physics report the contact and still end well before the first drain, so the
  // gauge shows the gain alone.
  StepFrames(3);
  EXPECT_FLOAT_EQ(BreadFramework::fBreadGage(), 60.0f + c.gain);
  EXPECT_FLOAT_EQ(Gauge()->value(), (60.0f + c.gain) / 120.0f) << "the slider follows at once";
  EXPECT_TRUE(player->aniPlayer->GetCurrentAnimatorStateInfo(0).IsName(c.pose));
  EXPECT_TRUE(IsPlaying(c.sound)) << "playing: " << ::testing::PrintToString(Playing());
  EXPECT_EQ(player->happyEffect->activeSelf(), std::string(c.effect) == "fx_big");
  EXPECT_EQ(player->badEffect->activeSelf(), std::string(c.effect) == "fx_sweet");
  EXPECT_FALSE(bread->GetComponent<engine::Collider2D>()->enabled()) << "caught once only";
  // Longer than the shrink of 0.2 s, after which the bread is hidden but not destroyed.
  AdvanceSeconds(0.3);
  ASSERT_TRUE(caught);
  EXPECT_FALSE(caught->activeSelf()) << "gone after shrinking";
  // Still the same value: no second gain was counted while the bread shrank, and no drain has come
  // yet.
  EXPECT_FLOAT_EQ(BreadFramework::fBreadGage(), 60.0f + c.gain);
}

// The gauge goes from 60 to 63, 69 and 57, so the slider should stand at 0.525, 0.575 and 0.475.
INSTANTIATE_TEST_SUITE_P(Kinds, BreadCatchTest,
                         ::testing::Values(CatchCase{"normal", 3, "happy", "catch", ""},
                                           CatchCase{"special", 9, "happy", "catch_big", "fx_big"},
                                           CatchCase{"minus", -3, "unhappy", "catch_burnt", "fx_sweet"}),
                         [](const auto& info) { return std::string(info.param.kind); });

TEST_F(BreadTest, ASecondSpecialWithinASecondDoesNotExtendTheEffect) {
  Open();
  const double start = engine::Time::timeAsDouble();
  DropOnPlayer("special");
  StepFrames(3);
  ASSERT_TRUE(player->happyEffect->activeSelf());
  // The first effect is still showing at this point, so the second catch finds it active and
  // starts no new routine.
  AdvanceTo(start, 0.6);
  DropOnPlayer("special");
  StepFrames(3);
  // Two gains of 9 on top of 60, read before the first drain at 1 s.
  EXPECT_FLOAT_EQ(BreadFramework::fBreadGage(), 78.0f) << "both catches count";
  // The first effect ends soon after 1 s. Had the second catch restarted it at 0.6 s, it would
  // still be visible here.
  AdvanceTo(start, 1.2);
  EXPECT_FALSE(player->happyEffect->activeSelf());
}

TEST_F(BreadTest, TheTouchAreaItselfIsNotCaught) {
  Open();
  engine::GameObject* area = engine::GameObject::Find("TouchArea");
  ASSERT_NE(area, nullptr);
  // Calls the handler directly, so the result does not hang on whether the two colliders happen to
  // touch.
  player->OnTriggerEnter2D(*area->GetComponent<engine::Collider2D>());
  EXPECT_FLOAT_EQ(BreadFramework::fBreadGage(), 60.0f);
  EXPECT_TRUE(area->GetComponent<engine::Collider2D>()->enabled());
}

struct TapCase {
  const char* name;
  float startX;
  float tapX;  // world x of a tap high on the play field
  float expectedX;
};

class BreadTapTest : public BreadTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(BreadTapTest, OneStepTowardTheTap) {
  const TapCase c = GetParam();
  Open();
  // Changes only the lane and keeps the character at its own height.
  player->transform()->SetPosition({c.startX, player->transform()->position().y, 0});
  // The tap is placed away from the character, because a touch on the character itself moves
  // nothing.
  TapWorld({c.tapX, 2});
  StepFrames(1);
  EXPECT_FALSE(player->isMovable);
  EXPECT_TRUE(IsPlaying("move"));
  // Longer than the step of 0.2 s, so the tween has finished and released the lock.
  AdvanceSeconds(0.3);
  EXPECT_FLOAT_EQ(PlayerX(), c.expectedX);
  EXPECT_TRUE(player->isMovable);
}

// Covers the tie, which goes right, and a distant tap, which still moves one lane from -4 to -2.
// At the edges the clamp holds the character in place, yet the step runs in full, so the lock and
// the move sound are expected there too.
INSTANTIATE_TEST_SUITE_P(Lanes, BreadTapTest,
                         ::testing::Values(TapCase{"AtTheCharactersXStepsRight", 0, 0, 2},
                                           TapCase{"LeftStepsLeft", 0, -1, -2},
                                           TapCase{"FarRightStillOneLane", -4, 6, -2},
                                           TapCase{"RightEdgeStays", 4, 6, 4},
                                           TapCase{"LeftEdgeStays", -4, -7, -4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BreadTest, ATapDuringAStepIsIgnored) {
  Open();
  TapWorld({3, 2});
  // Halfway through the first step from 0 to 2, so the next tap meets the lock and is dropped, not
  // queued.
  AdvanceSeconds(0.1);
  TapWorld({-3, 2});
  AdvanceSeconds(0.3);
  EXPECT_FLOAT_EQ(PlayerX(), 2.0f);
  // From 2 a tap at -3 lies to the left, so one step brings the character back to 0.
  TapWorld({-3, 2});  // the step is over: taps count again
  AdvanceSeconds(0.3);
  EXPECT_FLOAT_EQ(PlayerX(), 0.0f);
}

// The activity allows one finger. Had either touch counted, the character would end at 2 or -2
// instead of 0.
TEST_F(BreadTest, TwoFingersMoveNothing) {
  Open();
  // Both fingers come down in the same frame.
  engine::Input::QueuePointer(engine::PointerPhase::Down, 0, Window({3, 2}), false);
  engine::Input::QueuePointer(engine::PointerPhase::Down, 1, Window({-3, 2}), false);
  StepFrames(1);
  harness.Release(0);
  harness.Release(1);
  AdvanceSeconds(0.3);
  EXPECT_FLOAT_EQ(PlayerX(), 0.0f);
  EXPECT_TRUE(player->isMovable);
}

TEST_F(BreadTest, TheTutorialShowsOnTheFirstRunOnlyAndBansTouchesUntilItCloses) {
  Open(/*firstRun=*/true);
  // Kept as a reference so that the last check can see the object's destruction.
  engine::Ref<engine::GameObject> tutorial = framework->turtorialRoot.get();
  ASSERT_TRUE(tutorial);
  EXPECT_TRUE(tutorial->activeSelf());
  EXPECT_TRUE(QBBaseFramework::isTouchBen);
  EXPECT_FALSE(framework->isRunGame);
  EXPECT_FALSE(QBListDataManager::IsGameFirstRun()) << "the flag is set as it shows";
  auto* first = tutorial->transform()->GetChild(0)->gameObject()->GetComponent<engine::Animator>();
  auto* second = tutorial->transform()->GetChild(1)->gameObject()->GetComponent<engine::Animator>();
  ASSERT_TRUE(first && second);
  // The first hand starts at 0.5 of its clip and the second at 0; both advance together, so the
  // gap stays about half a pass.
  EXPECT_NEAR(first->GetCurrentAnimatorStateInfo(0).normalizedTime - second->GetCurrentAnimatorStateInfo(0).normalizedTime,
              0.5f, 0.05f);

  TapWorld({3, 2});  // closes it; the tap itself moves nothing
  // Long enough for the tutorial to close, but short of the 0.2 s after which the hidden object is
  // destroyed.
  AdvanceSeconds(0.1);
  EXPECT_FALSE(tutorial->activeSelf());
  EXPECT_FALSE(QBBaseFramework::isTouchBen);
  EXPECT_TRUE(framework->isRunGame);
  EXPECT_FLOAT_EQ(PlayerX(), 0.0f);
  AdvanceSeconds(0.2);
  EXPECT_FALSE(tutorial) << "destroyed 0.2 s after it closed";
}

TEST_F(BreadTest, UntouchedTheTutorialClosesAfterFiveSeconds) {
  Open(/*firstRun=*/true);
  const double start = engine::Time::timeAsDouble();
  // The looks at 4.9 s and 5.1 s enclose the tutorial's five-second limit.
  AdvanceTo(start, 4.9);
  EXPECT_TRUE(QBBaseFramework::isTouchBen);
  AdvanceTo(start, 5.1);
  EXPECT_FALSE(QBBaseFramework::isTouchBen);
  EXPECT_TRUE(framework->isRunGame);
}

TEST_F(BreadTest, OnLaterRunsTheTutorialIsRemovedAtOnce) {
  Open(/*firstRun=*/false);
  engine::Ref<engine::GameObject> tutorial = framework->turtorialRoot.get();
  ASSERT_TRUE(tutorial);
  // Hidden within Open's single frame, while the object itself lives on for 0.2 s; the wait of
  // 0.25 s below passes that.
  EXPECT_FALSE(tutorial->activeSelf());
  EXPECT_FALSE(QBBaseFramework::isTouchBen);
  EXPECT_TRUE(framework->isRunGame);
  AdvanceSeconds(0.25);
  EXPECT_FALSE(tutorial);
}

TEST_F(BreadTest, PlayStopsCatchingWhatIsStillFalling) {
  // A slow normal bread in lane 0 at x = -4, while the character stands at 0, so it is still
  // falling uncaught when play stops.
  draws = {0, 1, 1};
  Open();
  auto* collider = framework->spawnBreadRoot->transform()->GetChild(0)->gameObject()->GetComponent<engine::Collider2D>();
  // The first drain takes this to -0.5, so play stops after one second and the colliders under the
  // spawn root are switched off.
  BreadFramework::fBreadGage(1.0f);
  AdvanceSeconds(1.05);
  EXPECT_FALSE(framework->isRunGame);
  EXPECT_FALSE(collider->enabled());
}

}  // namespace
}  // namespace Quorbel::Dev
