// The common ending view and the four common effects, as their callers use
// them: the ending is made whole (pictures, animations, no text), shows on
// the "UICamera" camera and keeps moving; each effect plays one short pass,
// fades out and is removed by the effect spawner after that pass.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/dev/effect_spawn_controller.h"
#include "app/util/qb_resource_loader.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_emitter.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/app/util/popup_test_support.h"

namespace Quorbel::Util {
namespace {

// Fixture for the ending view. ShowEnding must come first in a test, since it starts the engine,
// makes the camera and builds the view that Part looks into. The camera stays in a field so that a
// test can compare it with the one the canvas uses.
class EndingTest : public testing::PopupTest {
 protected:
  // Empty so that nothing starts the engine before the screen size is known. ShowEnding passes the
  // size to SetUpEngine instead.
  void SetUp() override {}
  /// The ending made the way an activity makes it: instantiated, its canvas given the UI camera.
  engine::GameObject* ShowEnding(int width, int height) {
    SetUpEngine(true, width, height);
    engine::GameObject* cameraObject = engine::GameObject::Create("UICamera");
    camera = cameraObject->AddComponent<engine::Camera>();
    auto templ = QBResourceLoader::Load<engine::Template>("_common/prefabs/ending");
    // ASSERT_ macros return without a value and so cannot stand in a function that returns a
    // pointer. Failures are recorded with EXPECT_ and null is handed back, so the caller has to
    // stop on null itself.
    EXPECT_NE(templ, nullptr);
    engine::GameObject* view = templ ? engine::Instantiate(templ) : nullptr;
    EXPECT_NE(view, nullptr);
    if (!view) return nullptr;
    auto* canvas = view->GetComponentInChildren<engine::ui::Canvas>(true);
    EXPECT_NE(canvas, nullptr);
    if (canvas) canvas->worldCamera = camera;
    StepFrames(1);
    return view;
  }
  engine::GameObject* Part(engine::GameObject* view, const std::string& path) {
    engine::Transform* t = view->transform()->Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject() : nullptr;
  }
  engine::Camera* camera = nullptr;
};

TEST_F(EndingTest, IsAWholePictureWithoutText) {
  engine::GameObject* view = ShowEnding(1560, 720);
  ASSERT_NE(view, nullptr);
  auto* canvas = view->GetComponent<engine::ui::Canvas>();
  ASSERT_NE(canvas, nullptr) << "the canvas sits on the root, where the activity looks for it";
  EXPECT_EQ(canvas->renderMode, engine::ui::RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(canvas->mappingCamera(), camera);
  // A picture whose sprite did not load fails here, and the hierarchy path in the message tells
  // which one it is.
  for (auto* image : view->GetComponentsInChildren<engine::ui::Image>(true))
    EXPECT_NE(image->sprite, nullptr) << image->gameObject()->HierarchyPath();
  EXPECT_TRUE(view->GetComponentsInChildren<engine::ui::Text>(true).empty()) << "children cannot read";
  std::vector<engine::Animator*> animators = view->GetComponentsInChildren<engine::Animator>(true);
  EXPECT_GE(animators.size(), 3u) << "mascot, confetti and stars move";
  for (auto* animator : animators) {
    ASSERT_NE(animator->controller(), nullptr) << animator->gameObject()->HierarchyPath();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).loop) << "keeps moving for as long as it shows";
  }
}

TEST_F(EndingTest, TheMascotHopsAndTheConfettiFalls) {
  engine::GameObject* view = ShowEnding(1560, 720);
  ASSERT_NE(view, nullptr);
  engine::Transform* body = Part(view, "mascot/body")->transform();
  engine::Transform* piece = Part(view, "confetti/piece_02")->transform();
  // Both extremes start at the body's first position, so their difference is the height of the hop
  // wherever the body begins.
  float lowest = body->localPosition().y, highest = lowest;
  const float pieceStart = piece->localPosition().y;
  engine::Image first = Capture();
  for (int i = 0; i < 24; ++i) {  // 0.4 s, the top of the first hop
    StepFrames(1);
    lowest = std::min(lowest, body->localPosition().y);
    highest = std::max(highest, body->localPosition().y);
  }
  EXPECT_GT(highest - lowest, 60) << "a hop a child can see";
  EXPECT_LT(piece->localPosition().y, pieceStart) << "confetti falls";
  engine::Image second = Capture();
  long changed = 0;
  // The step of 4 visits one pixel at a time and compares its red byte only. A pixel that changes
  // just in green or blue is not counted, so the true change is at least this large.
  for (size_t i = 0; i < first.rgba.size(); i += 4) changed += first.rgba[i] != second.rgba[i];
  // The threshold is a fiftieth of the pixels: at 1560 by 720 there are 1,123,200, so more than
  // 22,464 must differ.
  EXPECT_GT(changed, static_cast<long>(first.rgba.size() / 4 / 50)) << "the picture moves";
  SaveForInspection(second, "ending_hop");
  StepFrames(30);
  SaveForInspection(Capture(), "ending_landing");
}

// One screen size to try. PrintTo makes googletest show the name in its messages rather than the
// raw bytes of the struct.
struct EndingScreen {
  const char* name;
  int width, height;
  friend void PrintTo(const EndingScreen& c, std::ostream* os) { *os << c.name; }
};

class EndingScreenTest : public EndingTest, public ::testing::WithParamInterface<EndingScreen> {};

TEST_P(EndingScreenTest, CoversTheScreenAndKeepsTheMascotWhole) {
  const EndingScreen& c = GetParam();
  engine::GameObject* view = ShowEnding(c.width, c.height);
  ASSERT_NE(view, nullptr);
  // The background may reach past the window but may not leave a gap; half a pixel is allowed for
  // rounding. At 2048 wide its right edge must lie at 2047.5 or beyond.
  engine::Rect bg = WindowRect(Part(view, "bg"));
  EXPECT_LE(bg.x, 0.5f);
  EXPECT_LE(bg.y, 0.5f);
  EXPECT_GE(bg.xMax(), c.width - 0.5f);
  EXPECT_GE(bg.yMax(), c.height - 0.5f);
  // This is the rectangle of the parent "mascot", not of the "body" inside it that moves in the
  // hop test. The window's y grows downwards, so y of at least 0 keeps its top edge on the screen.
  engine::Rect mascot = WindowRect(Part(view, "mascot"));
  EXPECT_GE(mascot.x, 0);
  EXPECT_LE(mascot.xMax(), c.width);
  EXPECT_GE(mascot.y, 0) << "room above for the hop";
  EXPECT_LE(mascot.yMax(), c.height);
  SaveForInspection(Capture(), std::string("ending_") + c.name);
}

// The three sizes have width to height ratios of about 2.17, 1.33 and 2.22. The name becomes part
// of the test's name, so it has to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Screens, EndingScreenTest,
                         ::testing::Values(EndingScreen{"Reference", 1560, 720}, EndingScreen{"FourThree", 2048, 1536},
                                           EndingScreen{"Wide", 2400, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter is the effect's number, 1 to 4. The path comes from the spawner itself, so the
// test loads the same prefab the spawner names.
class EffectTest : public testing::PopupTest, public ::testing::WithParamInterface<int> {
 protected:
  static std::string Path(int k) { return Dev::EffectSpawnController::EffectPath(k); }
};

TEST_P(EffectTest, PlaysOneShortPassAndFadesOut) {
  auto templ = QBResourceLoader::Load<engine::Template>(Path(GetParam()));
  ASSERT_NE(templ, nullptr);
  engine::GameObject* fx = engine::Instantiate(templ, engine::Vector3{1, 2, 0});
  ASSERT_NE(fx, nullptr);
  auto* animator = fx->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr) << "the spawner times an effect by its animator";
  auto* sprite = fx->GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  StepFrames(1);
  // Read after one frame, so that the animator has begun its state. The upper limit of 0.8 s is
  // also what the spawner test below counts on for its waiting time.
  const float length = animator->GetCurrentAnimatorStateInfo(0).length;
  EXPECT_GE(length, 0.5f);
  EXPECT_LE(length, 0.8f);
  const std::shared_ptr<engine::Sprite> firstFrame = sprite->sprite;
  AdvanceSeconds(length / 2);
  EXPECT_NE(sprite->sprite, firstFrame) << "its frames change";
  EXPECT_GT(sprite->color.a, 0.5f);
  // The extra 0.05 s carries the animator past the end of its pass. With a length of 0.8 s about
  // 0.85 s have gone by, a normalized time of roughly 1.06.
  AdvanceSeconds(length / 2 + 0.05);
  EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);
  EXPECT_LT(sprite->color.a, 0.05f) << "gone from sight before it is removed";
  for (auto* emitter : fx->GetComponentsInChildren<engine::ParticleEmitter>())
    EXPECT_EQ(emitter->particleCount(), 0) << "no spark cut off when the effect goes";
}

TEST_P(EffectTest, TheSpawnerRemovesItAfterOnePass) {
  engine::GameObject* owner = engine::GameObject::Create("activity");
  // The owner is inactive while the component is added, so the effect list is filled in before the
  // spawner wakes. Activating it then loads one template for each listed number, which the next
  // checks rely on.
  owner->SetActive(false);
  auto* spawner = owner->AddComponent<Dev::EffectSpawnController>();
  spawner->lstEffectIndex = {GetParam()};
  owner->SetActive(true);
  ASSERT_EQ(spawner->lstEffect.size(), 1u);
  ASSERT_NE(spawner->lstEffect[0], nullptr);
  spawner->ShowEffect({0, 0, 0}, 0);
  ASSERT_EQ(owner->transform()->childCount(), 1);
  // A Ref turns false once its object is destroyed, which a plain pointer could not tell.
  engine::Ref<engine::GameObject> fx = owner->transform()->GetChild(0)->gameObject();
  // 0.4 s is less than the shortest pass allowed above, 0.5 s, so the effect must still be there.
  AdvanceSeconds(0.4);
  EXPECT_TRUE(fx) << "still playing";
  // Brings the time since the spawn to 1.1 s: the longest pass of 0.8, the delay of 0.2 and 0.1 to
  // spare, less the 0.4 already waited.
  AdvanceSeconds(0.8 + 0.2 + 0.1 - 0.4);
  EXPECT_FALSE(fx) << "removed 0.2 s after its pass";
}

class EffectPictureTest : public testing::PopupTest {
 protected:
  void SetUp() override { SetUpEngine(true); }
};

TEST_F(EffectPictureTest, EachEffectShowsWhereItIsSpawned) {
  engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
  cameraObject->SetTag("MainCamera");
  cameraObject->transform()->SetPosition({0, 0, -10});
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->backgroundColor = {0.48f, 0.87f, 1.0f, 1};
  StepFrames(1);
  // Taken with the camera in place but before any effect exists, so that each later difference
  // comes from the effects.
  const engine::Image empty = Capture();
  for (int k = 1; k <= 4; ++k) {
    auto templ = QBResourceLoader::Load<engine::Template>(Dev::EffectSpawnController::EffectPath(k));
    ASSERT_NE(templ, nullptr);
    ASSERT_NE(engine::Instantiate(templ, engine::Vector3{-6.0f + 4.0f * (k - 1), 0, 0}), nullptr);
  }
  AdvanceSeconds(0.2);
  const engine::Image shown = Capture();
  SaveForInspection(shown, "effects_at_0.2s");
  // Columns 4 world units wide around x = -6, -2, 2, 6 (100 pixels a unit at size 5 on 720 rows: 72).
  for (int k = 0; k < 4; ++k) {
    // Centres run from 780 - 432 = 348 to 780 + 432 = 1212. They are 288 pixels apart and each
    // window is 200 wide, so no effect is counted in its neighbour's window. The 780 and 360 are
    // the middle of a 1560 by 720 window and must follow its size.
    const int cx = 780 + static_cast<int>((-6.0f + 4.0f * k) * 72);
    long changed = 0;
    for (int y = 360 - 100; y < 360 + 100; ++y)
      for (int x = cx - 100; x < cx + 100; ++x) changed += !(shown.Pixel(x, y) == empty.Pixel(x, y));
    // 2000 is a twentieth of the 40,000 pixels in the window.
    EXPECT_GT(changed, 2000) << "fx_0" << k + 1 << " draws about its spawn point";
  }
  AdvanceSeconds(0.2);
  SaveForInspection(Capture(), "effects_at_0.4s");
}

INSTANTIATE_TEST_SUITE_P(Common, EffectTest, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "fx_0" + std::to_string(info.param); });

}  // namespace
}  // namespace Quorbel::Util
