/*
 * Follows a press from the screen point to the component that reacts to it. The first part asks
 * the event system alone which graphic lies on top at one point, for a table of scenes. The rest
 * sends simulated fingers through the same system and checks what buttons, recorders and a probe
 * make of them: clicks, looks, event order and the over-UI answer. The tests share the fixture's
 * event system and step a frame after building a scene, so that the layout is in place before the
 * first touch.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/input.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/mask.h"
#include "tests/engine/ui/recorder.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui {
namespace {

using testing::Recorder;
using testing::UITest;

// ---- which graphic is on top ----------------------------------------------

struct RaycastCase {
  // Used as the test's name suffix, so it must be unique within the table and hold only letters,
  // digits or underscores.
  const char* name;
  // Builds a scene in which the graphic named "a" covers (100, 100) and
  // another one may cover it too.
  std::function<void(UITest&)> build;
  // Compared with a std::string, so the text counts and not the pointer.
  const char* top;  // the expected topmost hit at (100, 100), "" for none
};

// The scene builders are plain lambdas, not members, so they reach the fixture's helpers through
// these public forwards.
class RaycastOrderTest : public UITest, public ::testing::WithParamInterface<RaycastCase> {
 public:
  Canvas* Canvas_(const std::string& n, int order = 0) { return MakeCanvas(n, order); }
  Image* Image_(const std::string& n, Transform* p, float x, float y, float w, float h) { return MakeImage(n, p, x, y, w, h); }
  RectTransform* Rect_(const std::string& n, Transform* p, float x, float y, float w, float h) { return MakeRect(n, p, x, y, w, h); }
};

TEST_P(RaycastOrderTest, TopmostGraphicTakesThePress) {
  GetParam().build(*this);
  StepFrames(1);
  std::vector<RaycastResult> hits;
  // Asks for the hits directly, with no finger involved. The list is ordered topmost first, so
  // only its front matters; an empty list becomes "" to match the scene that expects none.
  eventSystem->RaycastAll({100, 100}, hits);
  std::string top = hits.empty() ? "" : hits.front().gameObject->name();
  EXPECT_EQ(top, GetParam().top);
}

// Stands for the head of a lambda with no captures, so each scene may use only what it gets
// through base.
#define SCENE [](UITest & base)
// The cast down is valid because build is called in one place, with the RaycastOrderTest that runs
// the case.
RaycastOrderTest& T(UITest& base) { return static_cast<RaycastOrderTest&>(base); }

// In each scene that expects "a", "b" is built after it and would win by order of creation alone,
// so the result shows the named rule at work. The camera canvas, for instance, has sorting order
// 100 and still loses to an overlay with 0, and the mask covers x 0 to 50, so its child's part at
// x = 100 does not count.
INSTANTIATE_TEST_SUITE_P(
    Rules, RaycastOrderTest,
    ::testing::Values(
        RaycastCase{"LaterSiblingAbove", SCENE {
                      Canvas* c = T(base).Canvas_("c");
                      T(base).Image_("a", c->transform(), 0, 0, 200, 200);
                      T(base).Image_("b", c->transform(), 50, 50, 200, 200);
                    }, "b"},
        RaycastCase{"ChildAboveParent", SCENE {
                      Canvas* c = T(base).Canvas_("c");
                      Image* a = T(base).Image_("a", c->transform(), 0, 0, 200, 200);
                      T(base).Image_("child", a->transform(), 50, 50, 100, 100);
                      T(base).Image_("b", c->transform(), 300, 300, 10, 10);  // later, but elsewhere
                    }, "child"},
        RaycastCase{"HigherSortingOrderAbove", SCENE {
                      Canvas* high = T(base).Canvas_("high", 5);
                      T(base).Image_("a", high->transform(), 0, 0, 200, 200);
                      Canvas* low = T(base).Canvas_("low", 0);  // made later, drawn first
                      T(base).Image_("b", low->transform(), 0, 0, 200, 200);
                    }, "a"},
        RaycastCase{"OverlayAboveCameraCanvas", SCENE {
                      GameObject* cam = GameObject::Create("UICamera");
                      auto* camera = cam->AddComponent<Camera>();
                      camera->orthographicSize = 3.6f;
                      Canvas* overlay = T(base).Canvas_("overlay", 0);
                      T(base).Image_("a", overlay->transform(), 0, 0, 200, 200);
                      Canvas* world = T(base).Canvas_("camera", 100);
                      world->renderMode = RenderMode::ScreenSpaceCamera;
                      world->worldCamera = camera;
                      T(base).Image_("b", world->transform(), 0, 0, 200, 200);
                    }, "a"},
        RaycastCase{"RaycastTargetOffPassesThrough", SCENE {
                      Canvas* c = T(base).Canvas_("c");
                      T(base).Image_("a", c->transform(), 0, 0, 200, 200);
                      T(base).Image_("b", c->transform(), 0, 0, 200, 200)->raycastTarget = false;
                    }, "a"},
        RaycastCase{"GroupThatDoesNotBlockPassesThrough", SCENE {
                      Canvas* c = T(base).Canvas_("c");
                      T(base).Image_("a", c->transform(), 0, 0, 200, 200);
                      RectTransform* panel = T(base).Rect_("panel", c->transform(), 0, 0, 300, 300);
                      panel->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
                      T(base).Image_("b", panel, 0, 0, 200, 200);
                    }, "a"},
        RaycastCase{"MaskClipsItsChildren", SCENE {
                      Canvas* c = T(base).Canvas_("c");
                      T(base).Image_("a", c->transform(), 0, 0, 200, 200);
                      RectTransform* clip = T(base).Rect_("clip", c->transform(), 0, 0, 50, 200);
                      clip->gameObject()->AddComponent<RectMask2D>();
                      T(base).Image_("b", clip, 0, 0, 200, 200);  // reaches (100, 100) only outside the mask
                    }, "a"},
        RaycastCase{"InactiveObjectIgnored", SCENE {
                      Canvas* c = T(base).Canvas_("c");
                      T(base).Image_("a", c->transform(), 0, 0, 200, 200);
                      T(base).Image_("b", c->transform(), 0, 0, 200, 200)->gameObject()->SetActive(false);
                    }, "a"},
        RaycastCase{"DisabledGraphicIgnored", SCENE {
                      Canvas* c = T(base).Canvas_("c");
                      T(base).Image_("a", c->transform(), 0, 0, 200, 200);
                      T(base).Image_("b", c->transform(), 0, 0, 200, 200)->SetEnabled(false);
                    }, "a"},
        RaycastCase{"NestedCanvasWithOwnOrderAbove", SCENE {
                      Canvas* c = T(base).Canvas_("c");
                      RectTransform* holder = T(base).Rect_("holder", c->transform(), 0, 0, 200, 200);
                      auto* nested = holder->gameObject()->AddComponent<Canvas>();
                      nested->overrideSorting = true;
                      nested->sortingOrder = 10;
                      T(base).Image_("a", holder, 0, 0, 200, 200);
                      T(base).Image_("b", c->transform(), 0, 0, 200, 200);  // later sibling of the holder
                    }, "a"},
        RaycastCase{"NothingUnderThePoint", SCENE {
                      Canvas* c = T(base).Canvas_("c");
                      T(base).Image_("a", c->transform(), 300, 300, 10, 10);
                    }, ""}),
    [](const ::testing::TestParamInfo<RaycastCase>& info) { return std::string(info.param.name); });
#undef SCENE

// ---- buttons ---------------------------------------------------------------

class ButtonTest : public UITest {
 protected:
  // The button covers x 100 to 300 and y 100 to 200: (150, 150) is on it, (600, 600) is not. The
  // listener only counts, so a test reads clicks to learn how often onClick fired.
  void SetUp() override {
    UITest::SetUp();
    canvas = MakeCanvas("Canvas");
    Image* image = MakeImage("ok_btn", canvas->transform(), 100, 100, 200, 100);
    button = image->gameObject()->AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });
    StepFrames(1);
  }
  Canvas* canvas = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTest, ClicksWhenReleasedOnItself) {
  TapAt(150, 150);
  EXPECT_EQ(clicks, 1);
  // The end point (250, 160) is still within the button's rect, and the button is no drag handler,
  // so the travel does not cost the click.
  DragAt(150, 150, 250, 160, 5);  // moves, but stays on the button and nothing takes the drag
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, NoClickWhenReleasedElsewhereOrPressedElsewhere) {
  DragAt(150, 150, 600, 600, 5);
  EXPECT_EQ(clicks, 0) << "dragged off before release";
  // The reverse way round: a click needs both the press and the release on the button.
  DragAt(600, 600, 150, 150, 5);
  EXPECT_EQ(clicks, 0) << "pressed elsewhere, released on it";
}

TEST_F(ButtonTest, NoClickWhenNotInteractable) {
  button->SetInteractable(false);
  TapAt(150, 150);
  EXPECT_EQ(clicks, 0);
  button->SetInteractable(true);
  // The group sits on the canvas, an ancestor of the button, and overrules the button's own flag,
  // which is on again here. The final tap shows that neither refusal leaves anything behind.
  auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
  group->interactable = false;
  TapAt(150, 150);
  EXPECT_EQ(clicks, 0) << "a group above that is not interactable";
  group->interactable = true;
  TapAt(150, 150);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ListenersCanBeRemoved) {
  int other = 0;
  // AddListener returns an id that removes just this listener. The first tap reaches both
  // listeners and the second only the fixture's, hence 1 and 2.
  int id = button->onClick.AddListener([&] { ++other; });
  TapAt(150, 150);
  button->onClick.RemoveListener(id);
  TapAt(150, 150);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(clicks, 2);
  // This takes the fixture's own listener too, so clicks stays at 2 after another tap.
  button->onClick.RemoveAllListeners();
  TapAt(150, 150);
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, TintFollowsPressAndInteractable) {
  auto* graphic = button->targetGraphic.get();
  ASSERT_NE(graphic, nullptr) << "the button's own image is its target";
  // With no fade the tint reaches its target at once and can be compared straight after the input.
  button->colors.fadeDuration = 0;
  PressAt(150, 150);
  EXPECT_NEAR(graphic->tintColor().r, button->colors.pressedColor.r, 1e-4f);
  // The finger stays down throughout: leaving shows the normal colour, returning the pressed one,
  // and only Release ends the press.
  MoveToAt(600, 600);
  EXPECT_NEAR(graphic->tintColor().r, button->colors.normalColor.r, 1e-4f) << "finger slid off";
  MoveToAt(150, 150);
  EXPECT_NEAR(graphic->tintColor().r, button->colors.pressedColor.r, 1e-4f) << "and back on";
  Release();
  EXPECT_NEAR(graphic->tintColor().r, button->colors.normalColor.r, 1e-4f);

  // No pointer event follows this change, so the button has to notice it by itself during the next
  // frame. Alpha is compared here, where the presses compared red.
  canvas->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  StepFrames(1);
  EXPECT_NEAR(graphic->tintColor().a, button->colors.disabledColor.a, 1e-4f) << "a group change shows without an event";
}

TEST_F(ButtonTest, SpriteSwapShowsThePressedSprite) {
  // The engine:: prefix is needed because plain Image means the UI component in this namespace,
  // while a Sprite is made from pixels.
  auto pressed = std::make_shared<Sprite>(engine::Image(4, 4));
  button->transition = Selectable::Transition::SpriteSwap;
  button->spriteState.pressedSprite = pressed;
  PressAt(150, 150);
  EXPECT_EQ(button->image()->activeSprite(), pressed.get());
  Release();
  // The swap lasts only as long as the press, so activeSprite goes back to null.
  EXPECT_EQ(button->image()->activeSprite(), nullptr);
}

TEST_F(ButtonTest, PressScaleShrinksWhileHeld) {
  button->pressScale = 0.9f;
  PressAt(150, 150);
  // The scale is applied by the press itself, and Release restores it to 1 without losing the
  // click.
  EXPECT_FLOAT_EQ(button->transform()->localScale().x, 0.9f);
  Release();
  EXPECT_FLOAT_EQ(button->transform()->localScale().x, 1.0f);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, NoEventSystemNoPresses) {
  eventSystem->SetEnabled(false);
  // Two taps, so that a message written for every press would be counted twice.
  TapAt(150, 150);
  TapAt(150, 150);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(log().Count("no EventSystem is enabled"), 1) << "said once";
}

TEST_F(ButtonTest, ScriptedTapByNameLandsOnTheRect) {
  std::vector<ScriptCommand> commands;
  std::string error;
  // The target is given by its path, and the player finds the point to tap from the object's rect.
  // An ASSERT is used because running on with commands that did not parse would tell nothing.
  ASSERT_TRUE(ScriptPlayer::Parse("tapobj Canvas/ok_btn\nframes 2\n", commands, error)) << error;
  ScriptPlayer player(std::move(commands));
  engine().AddSystem(&player);
  // Six frames leave room for the tap and the two frames the script waits; finished() below
  // confirms that it got to its end.
  StepFrames(6);
  // The engine was handed a pointer to a local, so the player must be taken out before it goes out
  // of scope.
  engine().RemoveSystem(&player);
  EXPECT_TRUE(player.finished());
  EXPECT_FALSE(player.failed()) << player.failure();
  EXPECT_EQ(clicks, 1);
}

// Shows its pressed look only for a finger that pressed something: the enter
// that comes before the press itself is ignored.
class FingerButton : public Button {
 public:
  void OnPointerEnter(PointerEventData& eventData) override {
    // On the first contact the enter arrives before the press is recorded, so pointerPress is
    // empty and the base class never hears of it. When a held finger slides back on, pointerPress
    // is set and the enter goes through.
    if (!eventData.pointerPress) return;
    Button::OnPointerEnter(eventData);
  }
};

TEST_F(UITest, APressShowsThePressedLookEvenWhenTheEnterWasIgnored) {
  Canvas* canvas = MakeCanvas("Canvas");
  Image* image = MakeImage("btn", canvas->transform(), 100, 100, 200, 100);
  auto* button = image->gameObject()->AddComponent<FingerButton>();
  button->colors.fadeDuration = 0;
  StepFrames(1);
  // The enter has been ignored at this point, so the pressed colour must come from the press
  // alone. A button that relied on having seen an enter would stay in its normal colour.
  PressAt(150, 150);
  EXPECT_NEAR(image->tintColor().r, button->colors.pressedColor.r, 1e-4f);
  MoveToAt(600, 600);
  EXPECT_NEAR(image->tintColor().r, button->colors.normalColor.r, 1e-4f);
  MoveToAt(150, 150);
  EXPECT_NEAR(image->tintColor().r, button->colors.pressedColor.r, 1e-4f) << "back on: the press is known now";
  Release();
}

// ---- events to components of the app ---------------------------------------

TEST_F(UITest, HandlersGetPressDragAndReleaseInOrder) {
  Canvas* canvas = MakeCanvas("Canvas");
  Image* image = MakeImage("pad", canvas->transform(), 0, 0, 400, 400);
  auto* rec = image->gameObject()->AddComponent<Recorder>();
  StepFrames(1);

  TapAt(100, 100);
  // A finger has no hovering state, so a tap brings its own enter before the down and its own exit
  // after the click.
  EXPECT_EQ(rec->events, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));

  rec->events.clear();
  PressAt(100, 100);
  // 5 pixels from the press point stay under the threshold, while 40 in the next move cross it.
  MoveToAt(105, 100);  // under the threshold: no drag yet
  EXPECT_EQ(rec->events, (std::vector<std::string>{"enter", "down"}));
  MoveToAt(140, 100);
  MoveToAt(180, 100);
  // Two moves past the threshold give one begin and one drag. On release the click comes between
  // up and end, so a handler can receive a click while its drag has not ended yet.
  Release();
  EXPECT_EQ(rec->events, (std::vector<std::string>{"enter", "down", "begin", "drag", "up", "click", "end", "exit"}))
      << "a drag taken by the pressed object itself keeps its click";
}

TEST_F(UITest, DragThresholdComesFromTheEventSystem) {
  // The drag below covers 40 pixels in 4 steps. It stays one press without a begin, and so still
  // ends as a click.
  eventSystem->pixelDragThreshold = 50;
  Canvas* canvas = MakeCanvas("Canvas");
  auto* rec = MakeImage("pad", canvas->transform(), 0, 0, 400, 400)->gameObject()->AddComponent<Recorder>();
  StepFrames(1);
  DragAt(100, 100, 140, 100, 4);
  EXPECT_EQ(std::count(rec->events.begin(), rec->events.end(), "begin"), 0) << "40 pixels stay under 50";
  EXPECT_EQ(std::count(rec->events.begin(), rec->events.end(), "click"), 1);
}

TEST_F(UITest, HandlersUnderANonInteractableGroupGetNothingButStillBlock) {
  Canvas* canvas = MakeCanvas("Canvas");
  // Lies entirely beneath the top image, so an event here would mean that the press had passed
  // through.
  auto* below = MakeImage("below", canvas->transform(), 0, 0, 400, 400)->gameObject()->AddComponent<Recorder>();
  Image* top = MakeImage("top", canvas->transform(), 0, 0, 400, 400);
  auto* rec = top->gameObject()->AddComponent<Recorder>();
  // interactable = false silences the handlers but keeps the graphic in the raycast;
  // blocksRaycasts = false, in the scenes above, lets the press through instead.
  top->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  StepFrames(1);
  TapAt(100, 100);
  EXPECT_TRUE(rec->events.empty());
  EXPECT_TRUE(below->events.empty()) << "the press stops at the top graphic";
}

// Reads, in its Update, whether the finger that went down this frame is over UI.
class OverUIProbe : public Component {
 public:
  std::vector<bool> answers;
  void Update() override {
    for (const Touch& t : Input::touches())
      if (t.phase == TouchPhase::Began) answers.push_back(EventSystem::current()->IsPointerOverGameObject(t.fingerId));
  }
};

TEST_F(UITest, PointerOverUIIsKnownInTheFrameThePressBegins) {
  Canvas* canvas = MakeCanvas("Canvas");
  MakeImage("toolbar", canvas->transform(), 0, 0, 200, 100);
  // Covers (50, 350) but takes no raycasts, so a finger on it does not count as being over UI.
  MakeImage("label", canvas->transform(), 0, 300, 200, 100)->raycastTarget = false;
  // The probe sits on an object outside the canvas, so its answers come from the query and not
  // from events sent to it.
  auto* probe = GameObject::Create("probe")->AddComponent<OverUIProbe>();
  StepFrames(1);
  TapAt(50, 50);
  TapAt(500, 500);
  TapAt(50, 350);
  // In order: the toolbar, an empty spot, and the label that takes no raycasts.
  EXPECT_EQ(probe->answers, (std::vector<bool>{true, false, false}));
}

}  // namespace
}  // namespace engine::ui
