/*
 * Feeds hand-built SDL events to an SdlEventTranslator and checks the device events that come out.
 * The small builder functions fill in just the fields a test needs, and Feed runs one event
 * through the fixture's translator into a fresh vector, so a result holds that event's output
 * alone. Held buttons and finger ids stay in the translator between calls, which makes the order
 * of Feed calls part of each scenario. The key table is separate: its cases each build their own
 * translator.
 */
#include "engine/render/sdl/sdl_event_translator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace engine::sdl {
namespace {

// A window of 100 x 50 screen coordinates whose drawable has twice the pixels (a dense display).
constexpr WindowGeometry kDense{100, 50, 200, 100};

// Touch positions are fractions of the window, 0 to 1, unlike the mouse builders below, which take
// window coordinates.
SDL_Event Finger(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// `which` names the mouse. The default 0 passes for a real one, while SDL_TOUCH_MOUSEID marks an
// event SDL made up from a touch.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}

// A non-zero `repeat` marks the key-down events SDL sends while a key is held.
SDL_Event Key(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat;
  return e;
}

SDL_Event Window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// GoogleTest builds a new fixture object for each test, so pointers left held by one test don't
// reach the next.
class SdlEventTranslatorTest : public ::testing::Test {
 protected:
  std::vector<DeviceEvent> Feed(const SDL_Event& e, const WindowGeometry& g = kDense) {
    std::vector<DeviceEvent> out;
    translator.Translate(e, g, out);
    return out;
  }
  SdlEventTranslator translator;
};

TEST_F(SdlEventTranslatorTest, FingersGetSmallIdsAndDrawablePixels) {
  // These ids don't fit in 32 bits, so they can't simply be passed on as small pointer ids; the
  // translator has to map them to slots.
  const SDL_FingerID big1 = 0x7FFF00000001, big2 = 0x7FFF00000002;
  auto down1 = Feed(Finger(SDL_FINGERDOWN, 3, big1, 0.5f, 0.25f));
  auto down2 = Feed(Finger(SDL_FINGERDOWN, 3, big2, 1.0f, 1.0f));
  auto move1 = Feed(Finger(SDL_FINGERMOTION, 3, big1, 0.1f, 0.2f));
  // The up event still carries id 0; the slot is free again only for fingers that come after it.
  auto up1 = Feed(Finger(SDL_FINGERUP, 3, big1, 0.1f, 0.2f));
  // big2 still holds id 1 here, so the new finger takes the lowest free id, not the next unused
  // one.
  auto down3 = Feed(Finger(SDL_FINGERDOWN, 3, 99, 0, 0));

  ASSERT_EQ(down1.size(), 1u);
  EXPECT_EQ(down1[0].type, DeviceEvent::PointerDown);
  EXPECT_EQ(down1[0].pointerId, 0);
  EXPECT_FALSE(down1[0].isMouse);
  EXPECT_FLOAT_EQ(down1[0].position.x, 100);  // normalised 0.5 of a 200-pixel drawable
  EXPECT_FLOAT_EQ(down1[0].position.y, 25);
  ASSERT_EQ(down2.size(), 1u);
  EXPECT_EQ(down2[0].pointerId, 1);
  EXPECT_FLOAT_EQ(down2[0].position.x, 200);
  ASSERT_EQ(move1.size(), 1u);
  EXPECT_EQ(move1[0].type, DeviceEvent::PointerMove);
  EXPECT_EQ(move1[0].pointerId, 0);
  EXPECT_FLOAT_EQ(move1[0].position.x, 20);
  EXPECT_FLOAT_EQ(move1[0].position.y, 20);
  ASSERT_EQ(up1.size(), 1u);
  EXPECT_EQ(up1[0].type, DeviceEvent::PointerUp);
  EXPECT_EQ(up1[0].pointerId, 0);
  ASSERT_EQ(down3.size(), 1u);
  EXPECT_EQ(down3[0].pointerId, 0);  // the freed id comes back
}

TEST_F(SdlEventTranslatorTest, SyntheticEventsAreIgnored) {
  // SDL's mouse copies of touches, and its touch copies of the mouse.
  EXPECT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID)).empty());
  EXPECT_TRUE(Feed(MouseMotion(6, 6, SDL_TOUCH_MOUSEID)).empty());
  EXPECT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID)).empty());
  EXPECT_TRUE(Feed(Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f)).empty());
  EXPECT_TRUE(Feed(Finger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f)).empty());
  // A copy that set the button state would make the next real press look like a repeat, and it
  // would be dropped.
  EXPECT_FALSE(translator.MouseDown());
  // The real mouse still works afterwards, and a real finger starts at id 0.
  EXPECT_EQ(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5)).size(), 1u);
  // The real left button is still held at this point and also uses pointer id 0. Finger ids are
  // counted apart from the mouse, and isMouse tells the two apart.
  auto finger = Feed(Finger(SDL_FINGERDOWN, 1, 77, 0, 0));
  ASSERT_EQ(finger.size(), 1u);
  EXPECT_EQ(finger[0].pointerId, 0);
}

// Mouse positions are scaled by drawable size over window size, here 200 / 100 = 2 across and 100
// / 50 = 2 down, so (10, 5) becomes (20, 10).
TEST_F(SdlEventTranslatorTest, LeftMouseButtonIsPointerZeroScaledToPixels) {
  auto hover = Feed(MouseMotion(10, 5));
  ASSERT_EQ(hover.size(), 1u);
  EXPECT_EQ(hover[0].type, DeviceEvent::PointerMove);  // moves with the button up count too
  EXPECT_TRUE(hover[0].isMouse);
  EXPECT_FLOAT_EQ(hover[0].position.x, 20);
  EXPECT_FLOAT_EQ(hover[0].position.y, 10);

  // The translator tracks whether the left button is down, so a release with no press before it
  // yields nothing. The right button yields nothing either.
  EXPECT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 5)).empty());  // up without a down
  EXPECT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 5)).empty());

  auto down = Feed(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 40));
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].type, DeviceEvent::PointerDown);
  EXPECT_EQ(down[0].pointerId, 0);
  EXPECT_TRUE(down[0].isMouse);
  EXPECT_FLOAT_EQ(down[0].position.x, 60);
  EXPECT_FLOAT_EQ(down[0].position.y, 80);
  // A second press without a release is swallowed, which keeps one PointerDown to one PointerUp.
  EXPECT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 31, 40)).empty());  // already down

  // The release reports its own position, 35 * 2 = 70, not the 60 where the button went down.
  auto up = Feed(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 35, 45));
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].type, DeviceEvent::PointerUp);
  EXPECT_FLOAT_EQ(up[0].position.x, 70);
}

// One row of the key table. `expected` is empty when the key must yield no event, and `name`
// becomes part of the test's name, so it must be unique and hold no spaces.
struct KeyCase {
  std::string name;
  Uint32 type;
  SDL_Scancode code;
  Uint8 repeat;
  std::optional<DeviceEvent::Type> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on failure, where
// it would otherwise dump the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class SdlEventTranslatorKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SdlEventTranslatorKeys, MapsTheKey) {
  SdlEventTranslator translator;
  std::vector<DeviceEvent> out;
  const KeyCase& c = GetParam();
  translator.Translate(Key(c.type, c.code, c.repeat), kDense, out);
  // Checked first, because the code below reads both out[0] and the optional's value.
  if (!c.expected) {
    EXPECT_TRUE(out.empty());
    return;
  }
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, *c.expected);
}

// The back keys report press and release, but F11 acts on the press alone. Auto-repeat is dropped
// for both kinds; a held F11 would otherwise keep toggling fullscreen.
INSTANTIATE_TEST_SUITE_P(
    Keys, SdlEventTranslatorKeys,
    ::testing::Values(KeyCase{"EscapeDown", SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, 0, DeviceEvent::BackDown},
                      KeyCase{"EscapeUp", SDL_KEYUP, SDL_SCANCODE_ESCAPE, 0, DeviceEvent::BackUp},
                      KeyCase{"BackspaceDown", SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, 0, DeviceEvent::BackDown},
                      KeyCase{"SystemBackDown", SDL_KEYDOWN, SDL_SCANCODE_AC_BACK, 0, DeviceEvent::BackDown},
                      KeyCase{"SystemBackUp", SDL_KEYUP, SDL_SCANCODE_AC_BACK, 0, DeviceEvent::BackUp},
                      KeyCase{"EscapeRepeatIgnored", SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, 1, std::nullopt},
                      KeyCase{"F11Down", SDL_KEYDOWN, SDL_SCANCODE_F11, 0, DeviceEvent::ToggleFullscreen},
                      KeyCase{"F11UpIgnored", SDL_KEYUP, SDL_SCANCODE_F11, 0, std::nullopt},
                      KeyCase{"F11RepeatIgnored", SDL_KEYDOWN, SDL_SCANCODE_F11, 1, std::nullopt},
                      KeyCase{"OtherKeyIgnored", SDL_KEYDOWN, SDL_SCANCODE_A, 0, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// Finger 500 takes id 0 and finger 600 id 1, then 500 lifts. What is still held is the mouse and
// finger 1, so the focus loss gives two cancels followed by FocusLost itself, three events. The
// cancels come first so that a consumer can end its gestures before it handles the loss.
TEST_F(SdlEventTranslatorTest, FocusLossCancelsHeldPointersFirst) {
  Feed(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10));
  Feed(Finger(SDL_FINGERDOWN, 1, 500, 0.5f, 0.5f));
  Feed(Finger(SDL_FINGERDOWN, 1, 600, 0.25f, 0.5f));
  Feed(Finger(SDL_FINGERUP, 1, 500, 0.5f, 0.5f));

  auto out = Feed(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].type, DeviceEvent::PointerCancel);
  EXPECT_TRUE(out[0].isMouse);
  EXPECT_EQ(out[1].type, DeviceEvent::PointerCancel);
  EXPECT_FALSE(out[1].isMouse);
  EXPECT_EQ(out[1].pointerId, 1);
  // The window event carries no finger position, so the translator must remember it: 0.25 of 200
  // pixels is 50.
  EXPECT_FLOAT_EQ(out[1].position.x, 50);  // where the finger was last seen
  EXPECT_EQ(out[2].type, DeviceEvent::FocusLost);
  EXPECT_FALSE(translator.MouseDown());

  // The cancelled finger's later events mean nothing; a new finger starts at id 0 again.
  EXPECT_TRUE(Feed(Finger(SDL_FINGERMOTION, 1, 600, 0.3f, 0.5f)).empty());
  EXPECT_TRUE(Feed(Finger(SDL_FINGERUP, 1, 600, 0.3f, 0.5f)).empty());
  EXPECT_TRUE(Feed(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10)).empty());
  // Id 0 was freed by the lift and id 1 by the cancel, so numbering starts over.
  EXPECT_EQ(Feed(Finger(SDL_FINGERDOWN, 1, 700, 0, 0))[0].pointerId, 0);
}

TEST_F(SdlEventTranslatorTest, WindowAndQuitEvents) {
  // The size reported is the drawable's, 1280 x 960, not the window's 640 x 480. It comes from the
  // geometry passed in, since the Window builder sets no size in the event.
  auto resized = Feed(Window(SDL_WINDOWEVENT_SIZE_CHANGED), WindowGeometry{640, 480, 1280, 960});
  ASSERT_EQ(resized.size(), 1u);
  EXPECT_EQ(resized[0].type, DeviceEvent::Resized);
  EXPECT_EQ(resized[0].width, 1280);
  EXPECT_EQ(resized[0].height, 960);

  auto gained = Feed(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  ASSERT_EQ(gained.size(), 1u);
  EXPECT_EQ(gained[0].type, DeviceEvent::FocusGained);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  auto quitOut = Feed(quit);
  ASSERT_EQ(quitOut.size(), 1u);
  EXPECT_EQ(quitOut[0].type, DeviceEvent::Quit);

  EXPECT_TRUE(Feed(Window(SDL_WINDOWEVENT_MOVED)).empty());
}

}  // namespace
}  // namespace engine::sdl
