/*
 * Checks how a tappable, draggable object answers the events sent to it. A begin calls the sound
 * and animation hooks for whatever the object has and starts a cool-down, during which further
 * begins are ignored; a drag moves the object to the finger. Most tests build the object in code
 * and call its begin directly, stepping frames to let the cool-down pass. The last two take the
 * longer way, through a template read from disk and through the touch controller.
 */
#include "app/dev/qb_base_interactive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "app/dev/qb_base_framework.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/data/component_registry.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/scene/camera.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Dev {
namespace {

namespace fs = std::filesystem;

// Counts the hooks the base begin calls and keeps their base behaviour.
class HookCounter : public QBBaseInteractive {
 public:
  // These count calls to the hooks, not their effects: an animation call counts even when its
  // empty name sets no trigger.
  int sounds = 0, anims = 0;
  void DoSound() override {
    ++sounds;
    QBBaseInteractive::DoSound();
  }
  void DoAnim() override {
    ++anims;
    QBBaseInteractive::DoAnim();
  }
};

// Two triggers let a test see that the named one is set and the other is not. There are no
// transitions, so none can use up a trigger before it is read.
constexpr const char* kController = R"({
  "parameters": [{"name": "tap", "type": "trigger"}, {"name": "pop", "type": "trigger"}],
  "states": [{"name": "idle"}]
})";

class InteractiveTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override { engine::Animation::Install(engine()); }

  // The game object owns the returned component. What is not asked for stays unset, which is how a
  // begin comes to skip that hook.
  static HookCounter* Make(bool withSound, bool withAnim, std::string animName = "tap") {
    engine::GameObject* o = engine::GameObject::Create("drum");
    auto* interactive = o->AddComponent<HookCounter>();
    if (withSound) interactive->tapSound = engine::AudioClip::FromPcm("tap", std::vector<int16_t>(200, 0));
    if (withAnim) {
      auto* animator = o->AddComponent<engine::Animator>();
      animator->SetController(engine::AnimatorController::FromJson(kController, "drum.controller.json"));
      interactive->anim = animator;
    }
    interactive->animName = std::move(animName);
    return interactive;
  }
};

struct BeginCase {
  const char* name;
  bool withSound;
  bool withAnim;
  const char* animName;
  // Expected calls after two begins in the same frame, so 1 means that the second was ignored.
  int sounds, anims;
  const char* triggerSet;  // "" for none
};
void PrintTo(const BeginCase& c, std::ostream* os) { *os << c.name; }

class BeginTest : public InteractiveTest, public ::testing::WithParamInterface<BeginCase> {};

TEST_P(BeginTest, ABeginCallsTheHooksOfWhatIsPresentAndStartsTheCoolDown) {
  const BeginCase& c = GetParam();
  HookCounter* drum = Make(c.withSound, c.withAnim, c.animName);
  drum->TouchBeginEvent();
  drum->TouchBeginEvent();  // same frame: cooling down

  EXPECT_EQ(drum->sounds, c.sounds);
  EXPECT_EQ(drum->anims, c.anims);
  // The base hook logs its own name, so this shows that the base ran and not just the counter.
  EXPECT_EQ(log().Count("DoSound"), c.sounds);
  // Two begins leave one routine, so an ignored begin does not start a second cool-down.
  EXPECT_EQ(drum->RunningRoutineCount(), 1) << "the cool-down runs whatever the object has";
  // Cases without an animator have no trigger to look at.
  if (engine::Animator* animator = drum->GetAnim()) {
    for (const char* trigger : {"tap", "pop"})
      EXPECT_EQ(animator->IsTriggerSet(trigger), std::string(trigger) == c.triggerSet) << trigger;
  }
}

INSTANTIATE_TEST_SUITE_P(Hooks, BeginTest,
                         ::testing::Values(BeginCase{"SoundAndAnim", true, true, "tap", 1, 1, "tap"},
                                           BeginCase{"AnimNamedByTheDerived", false, true, "pop", 0, 1, "pop"},
                                           BeginCase{"EmptyAnimNameSetsNoTrigger", false, true, "", 0, 1, ""},
                                           BeginCase{"SoundOnly", true, false, "tap", 1, 0, ""},
                                           BeginCase{"Neither", false, false, "tap", 0, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CoolDownCase {
  const char* name;
  float touchBenTime;
  // Frames are stepped after the first two begins; the third begin follows them.
  int framesLater;  // when the next begin comes
  bool accepted;
};
void PrintTo(const CoolDownCase& c, std::ostream* os) { *os << c.name; }

class CoolDownTest : public InteractiveTest, public ::testing::WithParamInterface<CoolDownCase> {};

TEST_P(CoolDownTest, BeginsDuringTheCoolDownAreIgnored) {
  const CoolDownCase& c = GetParam();
  HookCounter* drum = Make(false, true);
  drum->touchBenTime = c.touchBenTime;
  drum->TouchBeginEvent();
  drum->TouchBeginEvent();
  EXPECT_EQ(drum->anims, 1) << "a second begin in the same frame is ignored";
  StepFrames(c.framesLater);
  drum->TouchBeginEvent();
  EXPECT_EQ(drum->anims, c.accepted ? 2 : 1);
}

// A time of zero still blocks the rest of the frame and frees the object on the next one. For half
// a second, 24 frames fall short and 31 go past the end.
INSTANTIATE_TEST_SUITE_P(Times, CoolDownTest,
                         ::testing::Values(CoolDownCase{"ZeroLastsUntilTheNextFrame", 0, 1, true},
                                           CoolDownCase{"HalfSecondStillCooling", 0.5f, 24, false},
                                           CoolDownCase{"HalfSecondOver", 0.5f, 31, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InteractiveTest, AnObjectSwitchedOffWhileCoolingDownComesBackReady) {
  HookCounter* drum = Make(false, true);
  // Five seconds is far more than the one frame stepped below, so only the switching off can have
  // ended the cool-down. An object that stayed marked as cooling down would ignore its taps after
  // coming back.
  drum->touchBenTime = 5;
  drum->TouchBeginEvent();
  drum->gameObject()->SetActive(false);
  StepFrames(1);
  drum->gameObject()->SetActive(true);
  drum->TouchBeginEvent();
  EXPECT_EQ(drum->anims, 2);
}

// The activity templates set the fields; the object paths resolve in the same file.
TEST_F(InteractiveTest, TheTemplateSetsTheFields) {
  const fs::path assets = harness.dataDir() / "assets";
  fs::create_directories(assets / "drum");
  // The temporary stream closes at the end of the statement, so the file is complete before
  // anything loads it.
  std::ofstream(assets / "drum/drum.controller.json") << kController;
  {
    // A silent mono 16-bit WAV.
    std::ofstream wav(assets / "drum/tap.wav", std::ios::binary);
    // The helpers write the bytes as they lie in memory, which matches WAV's byte order on a
    // little-endian machine.
    auto u32 = [&](uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size counts what follows it: 36 bytes of headers plus 200 of data, which are 100
    // samples of 2 bytes.
    wav.write("RIFF", 4), u32(36 + 200), wav.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
    // 22050 samples a second at 2 bytes each give the 44100 bytes a second written next.
    u32(22050), u32(44100), u16(2), u16(16), wav.write("data", 4), u32(200);
    for (int i = 0; i < 100; ++i) u16(0);
  }
  // Resource paths leave out the extension: "drum/tap" finds tap.wav. A "." refers to the drum
  // object itself, from which the field takes the component of its own type.
  std::ofstream(assets / "drum/drum.json") << R"({
    "name": "drum",
    "components": [
      {"type": "BoxCollider2D"},
      {"type": "Animator", "controller": "drum/drum"},
      {"type": "QBBaseInteractive", "tapSound": "drum/tap", "touchBenTime": 0.3, "animName": "pop",
       "anim": ".", "Col": "."}
    ]
  })";
  // Loaders and component types have to be registered before the template is loaded, since it
  // names its components by these strings.
  engine::InstallDataLoaders();
  engine::RegisterAnimComponents();
  engine::RegisterAudioComponents();
  engine::ComponentRegistry::Add<engine::BoxCollider2D>("BoxCollider2D");
  QBBaseInteractive::RegisterComponent();
  engine::Resources::SetRoots({assets.string()});

  engine::GameObject* drum = engine::Instantiate(engine::Resources::Load<engine::Template>("drum/drum"));
  ASSERT_NE(drum, nullptr);
  auto* interactive = drum->GetComponent<QBBaseInteractive>();
  ASSERT_NE(interactive, nullptr);
  EXPECT_NE(interactive->tapSound, nullptr);
  EXPECT_FLOAT_EQ(interactive->touchBenTime, 0.3f);
  EXPECT_EQ(interactive->animName, "pop");
  EXPECT_EQ(interactive->GetAnim(), drum->GetComponent<engine::Animator>());
  EXPECT_EQ(interactive->GetCol(), drum->GetComponent<engine::BoxCollider2D>());
  // The template neither has a rigid body nor names one, so the getter gives null.
  EXPECT_EQ(interactive->GetRigd(), nullptr);
  // The resource cache is static, so it is emptied before the next test.
  engine::Resources::Clear();
}

// Dragged through the activity controller, a base interactive follows the
// finger's clamped world point and comes to depth 0.
TEST_F(InteractiveTest, ADraggedObjectFollowsTheClampedFingerAtDepthZero) {
  // 500 pixels over a camera of half-height 5 give 50 pixels per world unit. The size is set
  // before the controller is created, because the controller measures its bounds then.
  engine::Screen::SetSize(1000, 500);
  engine::Physics2D::Install(engine());
  engine::GameObject* cam = engine::GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>()->orthographicSize = 5;
  engine::GameObject::Create("Activity")->AddComponent<QBBaseFramework>();
  engine::GameObject* card = engine::GameObject::Create("card");
  // Starting at depth 5 makes the change to 0 visible.
  card->transform()->SetPosition({0, 0, 5});
  card->AddComponent<engine::BoxCollider2D>();
  card->AddComponent<QBBaseInteractive>();
  StepFrames(1);

  harness.Press(500, 250);  // the screen's centre: world (0, 0)
  EXPECT_FLOAT_EQ(card->transform()->position().z, 5) << "a begin does not move it";
  // Window (600, 200) is world ((600 - 500) / 50, (250 - 200) / 50) = (2, 1).
  harness.MoveTo(600, 200);
  EXPECT_NEAR(card->transform()->position().x, 2, 1e-4f);
  EXPECT_NEAR(card->transform()->position().y, 1, 1e-4f);
  EXPECT_FLOAT_EQ(card->transform()->position().z, 0);
  harness.MoveTo(1000, 500);  // the bottom-right corner: 5 % in from the right, 10 % up
  EXPECT_NEAR(card->transform()->position().x, 9, 1e-4f);
  EXPECT_NEAR(card->transform()->position().y, -4, 1e-4f);
  harness.Release();
  engine::Screen::Reset();
}

}  // namespace
}  // namespace Quorbel::Dev
