// The check behind "uncovered": an edge button is drawn whole, on the screen
// and under nothing but its own children and full-screen layers.
#include "engine/ui/cover_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui {
namespace {

class CoverCheckTest : public testing::UITest {};

TEST_F(CoverCheckTest, NamesWhatCoversOrCutsTheButton) {
  struct Case {
    const char* what;
    // Builds the scene around the button (at 20, 600, 140 x 100 screen units on a 1560 x 720
    // screen) and returns the button.
    std::function<GameObject*(Canvas*)> build;
    const char* fault;  // "" when none; otherwise a part of the message
  };
  auto button = [this](Canvas* c, float x = 20) {
    return MakeImage("btn_home", c->transform(), x, 600, 140, 100)->gameObject();
  };
  const Case cases[] = {
      {"alone", [&](Canvas* c) { return button(c); }, ""},
      {"a gauge drawn over it",
       [&](Canvas* c) {
         GameObject* b = button(c);
         MakeImage("icon_empty", c->transform(), 120, 620, 100, 60);
         return b;
       },
       "is covered by 'canvas/icon_empty' (17% of it)"},
      {"a gauge drawn under it",
       [&](Canvas* c) {
         MakeImage("icon_empty", c->transform(), 120, 620, 100, 60);
         return button(c);
       },
       ""},
      {"its own label",
       [&](Canvas* c) {
         GameObject* b = button(c);
         MakeImage("label", b->transform(), 10, 10, 120, 80);
         return b;
       },
       ""},
      {"a popup's shade over the whole screen",
       [&](Canvas* c) {
         GameObject* b = button(c);
         MakeImage("shade", c->transform(), 0, 0, 1560, 720);
         return b;
       },
       ""},
      {"a sliver of a neighbour, within the tolerance",
       [&](Canvas* c) {
         GameObject* b = button(c);
         MakeImage("neighbour", c->transform(), 158, 600, 100, 100);
         return b;
       },
       ""},
      {"half off the left edge", [&](Canvas* c) { return button(c, -70); },
       "is cut off by the screen edge (50% of it)"},
      {"hidden",
       [&](Canvas* c) {
         GameObject* b = button(c);
         b->SetActive(false);
         return b;
       },
       "is not drawn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas* canvas = MakeCanvas("canvas");
    GameObject* target = c.build(canvas);
    ui->Prepare();
    const std::string fault = CoverFaultNow(*target);
    if (*c.fault == '\0') {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
    Destroy(canvas->gameObject());
    StepFrames(1);
  }
}

}  // namespace
}  // namespace engine::ui
