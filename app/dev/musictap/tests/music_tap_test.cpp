/*
 * Drives the music tap activity through the activity loader and checks what a child would notice:
 * which stage comes up, what a tap shows and plays, and when an animation restarts. The fixture
 * opens and closes the activity and turns world points into screen taps; the tests then read the
 * public fields of the framework and its singers. Random numbers are seeded at each opening, and
 * tests that depend on a given stage load it explicitly after that. Frames are stepped by hand, so
 * checks made right after a call see the state before the frame ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/dev/musictap/music_tap_framework.h"
#include "app/dev/musictap/music_tap_interactive.h"
#include "app/dev/qb_activity_loader.h"
#include "app/dev/scene_find.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "tests/app/dev/activity_fixture.h"

namespace Quorbel::Dev::testing {
namespace {

class MusicTapTest : public ActivityTest {
 protected:
  void SetUp() override {
    SetUpEngine("musictap");
    engine::Log::SetLevel(engine::LogLevel::Debug);
  }

  /// The activity as the activity scene's loader opens it, started.
  void Open(std::uint64_t seed) {
    // Seeded before the loader exists, because the stage is drawn while the activity is being
    // created.
    engine::Random::Seed(seed);
    loaderObject = engine::GameObject::Create("QBActivityLoader");
    loader = loaderObject->AddComponent<QBActivityLoader>();
    StepFrames(2);
    ASSERT_TRUE(loader->currentFramework);
    framework = dynamic_cast<MusicTapFramework*>(loader->currentFramework.get());
    ASSERT_NE(framework, nullptr);
  }
  void Close() {
    engine::DestroyImmediate(loaderObject);
    StepFrames(1);
  }

  MusicTapInteractive* Character(const char* number) {
    engine::GameObject* stage = framework->currentIntObj.get();
    engine::GameObject* object = stage ? FindUnder(stage->transform(), number) : nullptr;
    return object ? object->GetComponent<MusicTapInteractive>() : nullptr;
  }
  void TapWorld(engine::Vector3 world) {
    const engine::Vector3 at = engine::Camera::main()->WorldToScreenPoint(world);
    // The camera's y grows upwards and the tap's downwards, hence the flip: on a screen 600 high,
    // y = 200 is tapped at 400.
    harness.Tap(at.x, static_cast<float>(engine::Screen::height()) - at.y);
  }
  /// The effects shown since the count was last taken, by template name.
  std::vector<std::string> ShownEffects() {
    std::vector<std::string> names;
    engine::Transform* spawned = framework->effectSpawnController->transform();
    for (int i = 0; i < spawned->childCount(); ++i) {
      engine::GameObject* effect = spawned->GetChild(i)->gameObject();
      if (effect->activeSelf() && !effect->IsDestroying()) names.push_back(effect->name());
    }
    return names;
  }
  engine::Vector3 LastEffectPosition() {
    engine::Transform* spawned = framework->effectSpawnController->transform();
    // Takes the last child to be the newest effect; there must be at least one, or the index is
    // -1.
    return spawned->GetChild(spawned->childCount() - 1)->position();
  }

  engine::GameObject* loaderObject = nullptr;
  QBActivityLoader* loader = nullptr;
  MusicTapFramework* framework = nullptr;
};

TEST_F(MusicTapTest, EnteringAgainCanShowAnotherStage) {
  std::set<int> stages;
  for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    Open(seed);
    stages.insert(QBBaseFramework::nSceneIndex);
    ASSERT_TRUE(framework->currentIntObj);
    char name[32];
    std::snprintf(name, sizeof name, "%02d_interactive", QBBaseFramework::nSceneIndex + 1);
    EXPECT_EQ(framework->currentIntObj->name(), name) << "the drawn stage is the one made";
    Close();
  }
  EXPECT_GT(stages.size(), 1u) << "eight entries all drew the same stage";
  for (int stage : stages) EXPECT_TRUE(stage >= 0 && stage < 3) << stage;
}

struct JumpCase {
  int from;
  bool isNext;
  int to;
};

TEST_F(MusicTapTest, PreviousAndNextWrapAroundAndFreeTheOldSoundList) {
  // The first two cases wrap at either end of the three stages; the rest step inside.
  const JumpCase cases[] = {{2, true, 0}, {0, false, 2}, {0, true, 1}, {1, false, 0}, {1, true, 2}};
  Open(1);
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.isNext ? " next" : " previous"));
    // LoadResoures does not set the index itself, and JumpContents steps from it, so both are
    // given the same stage.
    QBBaseFramework::nSceneIndex = c.from;
    framework->LoadResoures(c.from);
    StepFrames(1);
    // A weak pointer, so that the test does not itself keep the list alive.
    std::weak_ptr<Util::SoundList> old = framework->currentSoundList;
    engine::GameObject* oldStage = framework->currentIntObj.get();
    loader->JumpContents(c.isNext);
    EXPECT_EQ(QBBaseFramework::nSceneIndex, c.to);
    char name[32];
    std::snprintf(name, sizeof name, "%02d_interactive", c.to + 1);
    ASSERT_TRUE(framework->currentIntObj);
    EXPECT_EQ(framework->currentIntObj->name(), name);
    // No frame has been stepped since the jump, so the old stage is marked but not yet gone and
    // the pointer may still be used.
    EXPECT_TRUE(oldStage->IsDestroying());
    ASSERT_TRUE(framework->currentSoundList);
    EXPECT_EQ(framework->currentSoundList->_lstAudioClips.size(), 5u);
    EXPECT_TRUE(old.expired()) << "the old stage's sound list is still held";
    MusicTapInteractive* first = Character("1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->_musicTapSoundList, framework->currentSoundList) << "the singers play the new stage's sounds";
  }
}

TEST_F(MusicTapTest, AJumpClearsTheEffectsStillShowing) {
  Open(1);
  framework->effectSpawnController->ShowEffect({0, 0, 0}, 0);
  framework->effectSpawnController->ShowEffect({1, 0, 0}, 1);
  ASSERT_EQ(ShownEffects().size(), 2u);
  loader->JumpContents(true);
  EXPECT_TRUE(ShownEffects().empty());
}

struct TapCase {
  const char* what;
  const char* number;  // a singer, or nullptr for the background
  const char* effect;  // the effect shown
  int plays;           // sounds played by three quick taps
};

TEST_F(MusicTapTest, TapsOnTheBackgroundAndOnSingers) {
  // Stage 1 (seed 1 opens it; asserted): 1 is always out, 4 hides behind the sandcastle.
  const TapCase cases[] = {
      {"background", nullptr, "fx_02", 0},
      {"a singer that is always out", "1", "fx_01", 3},
      {"a hidden singer", "4", "fx_01", 3},
  };
  Open(1);
  // Loads stage 1 whatever was drawn, since the singers and the s01_ sound names below belong to
  // it.
  framework->LoadResoures(0);
  StepFrames(1);
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.what);
    MusicTapInteractive* singer = c.number ? Character(c.number) : nullptr;
    // Singers are tapped 0.4 above their origin, so an effect placed at the finger would miss
    // singer 1's effect point by far more than the 0.0001 allowed.
    const engine::Vector3 where = singer ? singer->transform()->position() + engine::Vector3{0, 0.4f, 0}
                                         : engine::Vector3{0, 3.5f, 0};
    log().Clear();
    for (int i = 0; i < 3; ++i) {
      TapWorld(where);
      StepFrames(2);
    }
    // Counts every sound of the stage; together with the singer's own count of 3 below, it shows
    // that no other singer sounded.
    EXPECT_EQ(log().Count("sound played: s01_"), c.plays);
    if (singer) {
      char sound[40];
      std::snprintf(sound, sizeof sound, "sound played: s01_%d_", singer->nChildIndex + 1);
      EXPECT_EQ(log().Count(sound), 3) << "each tap plays the singer's own entry";
      EXPECT_EQ(singer->nChildIndex + 1, std::stoi(c.number));
    }
    std::vector<std::string> shown = ShownEffects();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.effect);
    const engine::Vector3 at = LastEffectPosition();
    if (singer) {
      EXPECT_NEAR(at.x, singer->effectPos.x, 1e-4f) << "at the singer's effect point, not at the finger";
      EXPECT_NEAR(at.y, singer->effectPos.y, 1e-4f);
    } else {
      EXPECT_NEAR(at.x, where.x, 0.05f) << "where the finger is";
      EXPECT_NEAR(at.y, where.y, 0.05f);
    }
    StepFrames(120);
  }
}

struct RestartCase {
  const char* what;
  bool hidden;    // a singer that hides (isMovable)
  bool out;       // a hidden singer is out at the tap
  float t;        // the animation's normalised time at the tap
  bool restarts;
  float from;     // where "touch" starts again
};

TEST_F(MusicTapTest, ATapRestartsTheAnimationByTheHalfWayRule) {
  // The times sit on and around the limits: 0.5 and 0.8 themselves do not restart, 0.65 between
  // them does. Idle at 0.2 restarts because the singer is in hiding, where the time does not
  // decide.
  const RestartCase cases[] = {
      {"always out, idling", false, true, 0.3f, true, 0.5f},
      {"always out, late in touch", false, true, 0.95f, true, 0.5f},
      {"hidden, in hiding", true, false, 0.2f, true, 0.0f},
      {"hidden and out, early", true, true, 0.4f, false, 0},
      {"hidden and out, at 0.5", true, true, 0.5f, false, 0},
      {"hidden and out, in the window", true, true, 0.65f, true, 0.5f},
      {"hidden and out, at 0.8", true, true, 0.8f, false, 0},
  };
  Open(1);
  framework->LoadResoures(0);
  StepFrames(1);
  for (const RestartCase& c : cases) {
    SCOPED_TRACE(c.what);
    MusicTapInteractive* singer = Character(c.hidden ? "4" : "1");
    ASSERT_NE(singer, nullptr);
    ASSERT_EQ(singer->isMovable, c.hidden);
    // DoAnim does nothing without a name, and calling it directly skips TouchBeginEvent, which
    // sets it.
    singer->animName = "touch";
    if (c.hidden && c.out) singer->DoAnim();  // out by a first tap, as a child brings it out
    ASSERT_EQ(singer->chObj->activeSelf(), c.out);
    // Puts the animation at the time under test; DoAnim reads it back before a frame can move it.
    singer->chAni->Play(c.hidden && !c.out ? "idle" : "touch", -1, c.t);
    singer->DoAnim();
    const engine::AnimatorStateInfo state = singer->chAni->GetCurrentAnimatorStateInfo(0);
    if (c.restarts) {
      EXPECT_TRUE(singer->corAni.IsRunning());
      EXPECT_TRUE(state.IsName("touch"));
      EXPECT_NEAR(state.normalizedTime, c.from, 1e-4f);
      EXPECT_TRUE(singer->chObj->activeSelf());
    } else {
      EXPECT_NEAR(state.normalizedTime, c.t, 1e-4f) << "the animation goes on undisturbed";
    }
    // Lets the touch play out. Where the tap did not restart it, the routine from the first tap
    // does the hiding, and the next case starts from rest.
    StepFrames(150);
    EXPECT_EQ(singer->chObj->activeSelf(), !c.hidden) << "a hidden singer hides again once its touch has played";
  }
}

}  // namespace
}  // namespace Quorbel::Dev::testing
