/*
 * Drives the touch controller with simulated fingers and checks which object receives each begin,
 * drag and end, and what the controller still holds afterwards. The fixture sets up a screen, a
 * camera and two boxes; a recording controller notes every delivery before handing it to the base
 * class, and recorders on the boxes count what comes out at the other end. A finger's object is
 * picked at its begin and kept in a slot indexed by finger id, while a separate list says which
 * objects are held. The controller's switches are static, so tests change them only after SetUp
 * has created a controller, which resets them.
 */
#include "app/dev/qb_base_framework.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/dev/qb_base_interactive.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/scene/camera.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Dev {
namespace {

using engine::Vector2;

// Counts what reaches the interactive; does not follow the finger, so an
// object stays where the test put it.
class TouchRecorder : public QBBaseInteractive {
 public:
  int begins = 0, moves = 0, ends = 0;
  // None of the three overrides calls the base, so the base's cool-down cannot swallow a begin and
  // the counts equal the deliveries.
  void TouchBeginEvent() override { ++begins; }
  void TouchMovedEvent() override { ++moves; }
  void TouchEndedEvent() override { ++ends; }
};

// Writes down every delivery as "<event> <finger> <object>", in order.
class RecordingFramework : public QBBaseFramework {
 public:
  using QBBaseFramework::screenBoundMax;
  using QBBaseFramework::screenBoundMin;
  using QBBaseFramework::touchObjs;
  // Tests compare the whole list, so an extra or misplaced delivery fails as well as a lost one.
  std::vector<std::string> events;

  void TouchBeginAction(const engine::Touch& t) override {
    // Recording comes before the base call, so the name is the one the slot holds as the delivery
    // arrives, whatever the base does with it.
    Record("begin", t);
    QBBaseFramework::TouchBeginAction(t);
  }
  void TouchDragAction(const engine::Touch& t) override {
    Record("drag", t);
    QBBaseFramework::TouchDragAction(t);
  }
  void TouchEndAction(const engine::Touch& t) override {
    Record("end", t);
    QBBaseFramework::TouchEndAction(t);
  }
  /// Name of the object finger f's slot holds, "" for none.
  std::string Slot(int f) const {
    // There is no range check here, so f must be one of the table's slots, 0 to 19. An empty slot
    // has a null collider.
    const auto* c = hits[static_cast<size_t>(f)].collider.get();
    return c ? c->gameObject()->name() : "";
  }
  std::vector<std::string> Held() const {
    std::vector<std::string> names;
    // An entry may outlive its object; it then shows as "(gone)" instead of being dereferenced.
    for (const auto& o : touchObjs) names.push_back(o ? o->name() : "(gone)");
    return names;
  }

 private:
  void Record(const char* what, const engine::Touch& t) {
    // The slot is looked up by the touch's own finger id, so finger 1 on B gives "begin 1 B".
    events.push_back(std::string(what) + " " + std::to_string(t.fingerId) + " " + Slot(t.fingerId));
  }
};

using Events = std::vector<std::string>;

// A 1000 x 500 screen seen by a camera of half-height 5: 50 pixels per world
// unit, world (0, 0) at the screen's centre. Boxes A and B (2 x 2) sit at
// (-4, 0) and (4, 0); nothing is at (0, 3).
class FrameworkTest : public engine::testing::EngineTest {
 protected:
  // These point to components owned by their game objects. SetUp fills them for each test, and
  // they must not be used once a test has destroyed the object.
  RecordingFramework* framework = nullptr;
  TouchRecorder* a = nullptr;
  TouchRecorder* b = nullptr;

  void SetUp() override {
    // The size must be set before the controller is created, because the controller measures its
    // screen bounds at creation.
    engine::Screen::SetSize(1000, 500);
    engine::Physics2D::Install(engine());
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>()->orthographicSize = 5;
    framework = engine::GameObject::Create("Activity")->AddComponent<RecordingFramework>();
    a = Box("A", {-4, 0});
    b = Box("B", {4, 0});
    StepFrames(1);
  }
  // The screen size is static and would otherwise carry over into later tests.
  void TearDown() override { engine::Screen::Reset(); }

  static TouchRecorder* Box(const char* name, Vector2 at, float size = 2) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->transform()->SetPosition({at.x, at.y, 0});
    // The box is centred on its position: A with size 2 covers x from -5 to -3 and y from -1 to 1.
    o->AddComponent<engine::BoxCollider2D>()->size = {size, size};
    return o->AddComponent<TouchRecorder>();
  }
  // Window pixels (from the top-left) of a world point.
  static Vector2 Window(Vector2 world) { return {500 + 50 * world.x, 250 - 50 * world.y}; }
  // World (-4, 0) becomes window (300, 250), and (0, 3) becomes (500, 100), since window y grows
  // downwards. The harness call also runs the frame that reads the press, so tests can look at the
  // result straight away.
  void Press(Vector2 world, int finger = 0) {
    Vector2 w = Window(world);
    harness.Press(w.x, w.y, finger);
  }
  void Move(Vector2 world, int finger = 0) {
    Vector2 w = Window(world);
    harness.MoveTo(w.x, w.y, finger);
  }
  void Release(int finger = 0) { harness.Release(finger); }
};

TEST_F(FrameworkTest, CreationResetsTheSwitchesAndMeasuresTheScreenBounds) {
  // Each switch gets a value other than the one expected after creation, so that a missing reset
  // would show.
  QBBaseFramework::isTouchBen = true;
  QBBaseFramework::isTouchClear = true;
  QBBaseFramework::nMaxTouchCount = 1;
  QBBaseFramework::nSceneIndex = 4;
  auto* second = engine::GameObject::Create("Second")->AddComponent<RecordingFramework>();

  EXPECT_FALSE(QBBaseFramework::isTouchBen);
  EXPECT_FALSE(QBBaseFramework::isTouchClear);
  EXPECT_EQ(QBBaseFramework::nMaxTouchCount, 20);
  EXPECT_EQ(QBBaseFramework::nSceneIndex, 0);
  // The bounds are pixels counted from the bottom-left: 10 % of 1000 x 500 gives (100, 50), and 95
  // % gives (950, 475).
  EXPECT_FLOAT_EQ(second->screenBoundMin.x, 100);
  EXPECT_FLOAT_EQ(second->screenBoundMin.y, 50);
  EXPECT_FLOAT_EQ(second->screenBoundMax.x, 950);
  EXPECT_FLOAT_EQ(second->screenBoundMax.y, 475);
}

TEST_F(FrameworkTest, AnEndedFingerKeepsItsSlotUntilTheFirstFrameWithoutFingers) {
  Press({-4, 0});
  EXPECT_EQ(framework->Held(), (Events{"A"}));
  Release();
  EXPECT_EQ(framework->events, (Events{"begin 0 A", "end 0 A"}));
  EXPECT_EQ(a->ends, 1) << "the end reaches the interactive";
  // The object leaves the held list with the end itself, while the slot waits for the clear. The
  // frame that reads the end still has a finger in it, so it does not clear.
  EXPECT_TRUE(framework->Held().empty());
  EXPECT_EQ(framework->Slot(0), "A") << "the end leaves the slot as it was";

  StepFrames(1);
  EXPECT_EQ(framework->Slot(0), "");
  EXPECT_TRUE(framework->Held().empty());
}

TEST_F(FrameworkTest, BeginOnNothingMovesTheTouchPointAndDeliversNothing) {
  Press({0, 3});
  // The touch point is in world units: window (500, 100) lies inside the bounds and maps back to
  // (0, 3).
  EXPECT_FLOAT_EQ(QBBaseFramework::curTouchPos.x, 0);
  EXPECT_FLOAT_EQ(QBBaseFramework::curTouchPos.y, 3);
  EXPECT_FALSE(framework->hit);
  EXPECT_EQ(framework->Slot(0), "");
  Move({-4, 0});
  Release();
  EXPECT_TRUE(framework->events.empty()) << "a finger that began on nothing holds nothing, even over A";
  EXPECT_EQ(a->begins + a->moves + a->ends, 0);
}

// A second finger above the limit clears at once: the first finger's object
// gets no end and nothing more from that finger.
struct SecondFingerCase {
  int maxTouches;
  Events afterSecondFinger;  // deliveries from the second finger's press to both releases
};
void PrintTo(const SecondFingerCase& c, std::ostream* os) { *os << "nMaxTouchCount " << c.maxTouches; }

class SecondFingerTest : public FrameworkTest, public ::testing::WithParamInterface<SecondFingerCase> {};

TEST_P(SecondFingerTest, TheLimitDecidesWhetherTheFrameClears) {
  Press({-4, 0}, 0);
  // This has to follow the creation of the controller, which puts the limit back to 20.
  QBBaseFramework::nMaxTouchCount = GetParam().maxTouches;
  // Drops "begin 0 A", so the list starts with the second finger's press.
  framework->events.clear();
  Press({4, 0}, 1);
  Release(1);
  Move({-3.5f, 0}, 0);
  Release(0);
  EXPECT_EQ(framework->events, GetParam().afterSecondFinger);
}

// With limit 1, two fingers are too many and the first frame clears everything. With limit 2, a
// resting finger still delivers a drag each frame: the press gives drag 0 and begin 1, the release
// of finger 1 gives drag 0 and end 1, then finger 0's own move and release give the last two.
INSTANTIATE_TEST_SUITE_P(
    Limits, SecondFingerTest,
    ::testing::Values(SecondFingerCase{1, {}},
                      SecondFingerCase{2, {"drag 0 A", "begin 1 B", "drag 0 A", "end 1 B", "drag 0 A", "end 0 A"}}),
    [](const auto& info) { return "max" + std::to_string(info.param.maxTouches); });

TEST_F(FrameworkTest, TheSecondFingerOnAHeldObjectHoldsNothing) {
  Press({-4, 0}, 0);
  Press({-3.5f, 0.5f}, 1);
  EXPECT_EQ(framework->Slot(1), "") << "the slot of a finger on a held object is emptied";
  Move({-3, 0}, 1);
  Move({-4.5f, 0}, 0);
  Release(1);
  Release(0);
  // The four drags all come from finger 0: one each for the press, move and release of finger 1,
  // during which it rests, and one for its own move.
  EXPECT_EQ(framework->events, (Events{"begin 0 A", "drag 0 A", "drag 0 A", "drag 0 A", "drag 0 A", "end 0 A"}));
  EXPECT_EQ(a->begins, 1);
  EXPECT_EQ(a->ends, 1);
}

TEST_F(FrameworkTest, AFingerThatSlidesOffKeepsItsObjectToTheEnd) {
  Press({-4, 0});
  Move({4, 0});  // over B
  Move({0, 3});  // over nothing
  Release();
  EXPECT_EQ(framework->events, (Events{"begin 0 A", "drag 0 A", "drag 0 A", "end 0 A"}));
  EXPECT_EQ(a->moves, 2);
  EXPECT_EQ(b->begins + b->moves + b->ends, 0);
  EXPECT_FLOAT_EQ(QBBaseFramework::curTouchPos.y, 3) << "drags still move the touch point";
}

// The edges of the screen act at points 10 % in from the left and bottom and
// 5 % in from the right and top. Boxes sit at the two clamped corners.
struct EdgeCase {
  const char* name;
  Vector2 window;  // pixels from the top-left
  Vector2 world;   // expected curTouchPos
  const char* hitName;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class EdgeTest : public FrameworkTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeTest, TouchesActAtTheClampedPoint) {
  // The boxes are only 0.2 wide, so BL covers x from -8.1 to -7.9. A touch acting at the real
  // corner, world (-10, -5), would miss it.
  Box("BL", {-8, -4}, 0.2f);
  Box("TR", {9, 4.5f}, 0.2f);
  const EdgeCase& c = GetParam();
  harness.Press(c.window.x, c.window.y);
  EXPECT_NEAR(QBBaseFramework::curTouchPos.x, c.world.x, 1e-4f);
  EXPECT_NEAR(QBBaseFramework::curTouchPos.y, c.world.y, 1e-4f);
  EXPECT_EQ(framework->Slot(0), c.hitName);
}

// Window (0, 500) is pixel (0, 0) from the bottom-left; it is clamped to (100, 50), which is world
// ((100 - 500) / 50, (50 - 250) / 50) = (-8, -4). Points outside the screen are clamped in the
// same way, each axis on its own.
INSTANTIATE_TEST_SUITE_P(Screen, EdgeTest,
                         ::testing::Values(EdgeCase{"BottomLeftCorner", {0, 500}, {-8, -4}, "BL"},
                                           EdgeCase{"TopRightCorner", {1000, 0}, {9, 4.5f}, "TR"},
                                           EdgeCase{"BeyondTheTopLeft", {-40, -40}, {-8, 4.5f}, ""},
                                           EdgeCase{"LeftEdgeMiddle", {0, 250}, {-8, 0}, ""},
                                           EdgeCase{"InsideStaysPut", {300, 250}, {-4, 0}, "A"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameworkTest, ACancelledTouchDeliversNoEndAndItsObjectStaysHeldUntilTheNextClear) {
  Press({-4, 0}, 0);
  Press({4, 0}, 1);  // keeps a finger down, so no frame clears
  Vector2 w = Window({-4, 0});
  // The last argument is false for a finger and true for the mouse.
  engine::Input::QueuePointer(engine::PointerPhase::Cancel, 0, w, false);
  StepFrames(2);
  EXPECT_EQ(a->ends, 0);
  EXPECT_EQ(framework->Held(), (Events{"A", "B"}));

  Press({-4, 0}, 2);
  EXPECT_EQ(framework->Slot(2), "") << "A still counts as held";
  EXPECT_EQ(a->begins, 1);
  Release(2);
  Release(1);
  // The frame that read finger 1's end still counted a finger, so one more is needed for the
  // clear.
  StepFrames(1);  // no fingers: cleared
  EXPECT_TRUE(framework->Held().empty());

  Press({-4, 0}, 0);
  EXPECT_EQ(a->begins, 2);
  EXPECT_EQ(a->ends, 0);
}

TEST_F(FrameworkTest, TheBanReadsNothingAndClearsNothing) {
  Press({-4, 0});
  QBBaseFramework::isTouchBen = true;
  Move({-3, 0});
  Release();
  // Without the ban, the first of these frames without fingers would clear A.
  StepFrames(3);
  Press({4, 0}, 1);
  EXPECT_EQ(framework->events, (Events{"begin 0 A"}));
  EXPECT_EQ(framework->Held(), (Events{"A"}));
  EXPECT_EQ(framework->Slot(0), "A");

  // Finger 1 is lifted before the ban ends, so the next frame has no fingers and clears, and B
  // never sees a begin.
  Release(1);
  QBBaseFramework::isTouchBen = false;
  StepFrames(1);
  EXPECT_TRUE(framework->Held().empty());
  EXPECT_EQ(a->ends, 0) << "a finger lifted during the ban never ends";
  EXPECT_EQ(b->begins, 0);
}

TEST_F(FrameworkTest, AClearRequestTakesTheNextFrameInsteadOfReading) {
  Press({-4, 0});
  QBBaseFramework::isTouchClear = true;
  Move({-3, 0});
  EXPECT_FALSE(QBBaseFramework::isTouchClear);
  EXPECT_TRUE(framework->Held().empty());
  // Finger 0 is still down, but the clear emptied its slot, so its later move and its release
  // reach nothing.
  Move({-2, 0});
  Release();
  EXPECT_EQ(framework->events, (Events{"begin 0 A"}));
}

TEST_F(FrameworkTest, FingerIdsBeyondTheHitTableAreIgnoredAndLoggedOnce) {
  Vector2 overA = Window({-4, 0}), overB = Window({4, 0});
  // Finger 20 is one past the last slot, 19. It is queued ahead of finger 0 to show that skipping
  // it does not stop the fingers behind it.
  engine::Input::QueuePointer(engine::PointerPhase::Down, 20, overA, false);
  engine::Input::QueuePointer(engine::PointerPhase::Down, 0, overB, false);
  StepFrames(1);
  harness.MoveTo(overA.x + 10, overA.y, 20);
  harness.Release(20);
  harness.Release(0);
  harness.Tap(overA.x, overA.y, 25);

  EXPECT_EQ(framework->events, (Events{"begin 0 B", "drag 0 B", "drag 0 B", "end 0 B"}));
  EXPECT_EQ(a->begins + a->moves + a->ends, 0);
  // Ids 20 and 25 are ignored over several frames, yet the message is written a single time.
  EXPECT_EQ(log().Count("outside the 20 hit slots"), 1);
}

TEST_F(FrameworkTest, TimedBanIsLiftedByTheGlobalRunnerEvenWhenTheControllerIsGone) {
  QBBaseFramework::TouchBen(1.0f);
  EXPECT_TRUE(QBBaseFramework::isTouchBen);
  EXPECT_NE(engine::GameObject::Find("GlobalRoutineRunner"), nullptr);
  // The ban is timed by the global runner, so destroying the controller neither ends it early nor
  // leaves it on. The checks at 0.95 s and 1.05 s stand on either side of the one second asked
  // for.
  engine::Destroy(framework->gameObject());
  AdvanceSeconds(0.95);
  EXPECT_TRUE(QBBaseFramework::isTouchBen);
  AdvanceSeconds(0.1);
  EXPECT_FALSE(QBBaseFramework::isTouchBen);
}

TEST_F(FrameworkTest, WithoutATouchScreenTheMouseIsFingerZero) {
  // The mouse stands in for finger 0 when there is no touch screen, so the test depends on the
  // harness reporting none.
  ASSERT_FALSE(engine::Input::touchSupported());
  auto mouse = [&](engine::PointerPhase phase, Vector2 world) {
    engine::Input::QueuePointer(phase, 0, Window(world), true);
    StepFrames(1);
  };
  mouse(engine::PointerPhase::Down, {-4, 0});
  mouse(engine::PointerPhase::Move, {-3, 1});
  mouse(engine::PointerPhase::Up, {-3, 1});
  EXPECT_EQ(framework->events, (Events{"begin 0 A", "drag 0 A", "end 0 A"}));
  EXPECT_FLOAT_EQ(QBBaseFramework::curTouchPos.y, 1);

  QBBaseFramework::isTouchBen = true;
  mouse(engine::PointerPhase::Down, {4, 0});
  mouse(engine::PointerPhase::Up, {4, 0});
  EXPECT_EQ(b->begins, 0) << "the ban holds for the mouse as well";
}

}  // namespace
}  // namespace Quorbel::Dev
