// The consent canvas as a parent sees it: every text fits its box at a size
// that reads on a phone in every language, the confirm button looks disabled
// until the third tick, and the canvas keeps its proportions on wide and
// square screens.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/util/policy_popup.h"
#include "engine/render/text_rasterizer.h"
#include "engine/ui/text.h"
#include "tests/app/util/popup_test_support.h"

namespace Quorbel::Util {
namespace {

constexpr const char* kRows[] = {"privacy", "terms", "terms_app"};

class PolicyCanvasTest : public testing::PopupTest {
 protected:
  void SetUp() override {}  // each test sets up with its own screen
  PolicyPopup* OpenDrawn(int width, int height, const std::string& language) {
    SetUpEngine(true, width, height);
    SetLanguage(language);
    PolicyPopup* popup = PolicyPopup::Open([](bool) {});
    EXPECT_NE(popup, nullptr);
    StepFrames(2);
    return popup;
  }
  engine::GameObject* Part(PolicyPopup* popup, const std::string& path) {
    engine::Transform* t = popup->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
  }
};

// Whether a text drawn at `size` canvas units fits its rect (no line dropped, none too wide).
bool Fits(engine::ui::Text& text, int size) {
  auto* rect = text.rectTransform();
  engine::TextStyle style;
  style.sizePx = size;
  style.bold = text.bold;
  style.language = engine::RenderContext::DefaultLanguage();
  style.wrapWidth = static_cast<int>(rect->size().x);
  engine::TextSize s = engine::ui::Text::Rasterizer().Measure(text.text(), style);
  return s.height <= rect->size().y + 0.5f && s.width <= rect->size().x + 0.5f;
}

class PolicyCanvasLanguageTest : public PolicyCanvasTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PolicyCanvasLanguageTest, EveryTextFitsItsBoxAtAReadableSize) {
  PolicyPopup* popup = OpenDrawn(1560, 720, GetParam());
  ASSERT_NE(popup, nullptr);
  std::vector<engine::ui::Text*> texts = popup->gameObject()->GetComponentsInChildren<engine::ui::Text>();
  ASSERT_EQ(texts.size(), 8u) << "title, confirm, and a message and a link per row";
  for (engine::ui::Text* text : texts) {
    SCOPED_TRACE(text->gameObject()->HierarchyPath() + ": " + text->text());
    EXPECT_FALSE(text->text().empty());
    EXPECT_GE(text->drawnFontSize(), text->gameObject()->name() == "txt" ? 22 : 28)
        << "read on a phone held at arm's length";
    EXPECT_TRUE(Fits(*text, text->drawnFontSize())) << "clipped at " << text->drawnFontSize();
  }
  SaveForInspection(Capture(), std::string("consent_") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Languages, PolicyCanvasLanguageTest, ::testing::Values("ko", "en", "zh", "ja", "es", "pt", "ru"));

TEST_F(PolicyCanvasTest, ConfirmLooksDisabledUntilTheThirdTick) {
  PolicyPopup* popup = OpenDrawn(1560, 720, "ko");
  ASSERT_NE(popup, nullptr);
  engine::Rect face = WindowRect(Part(popup, "root/ok_btn"));
  // A band across the face, clear of the outline and of the label in the middle.
  engine::Rect band{face.x + face.width * 0.08f, face.y + face.height * 0.3f, face.width * 0.12f, face.height * 0.3f};
  auto greenness = [&] {
    engine::Color c = MeanColor(Capture(), band);
    return c.g - (c.r + c.b) / 2;
  };
  const float waiting = greenness();
  EXPECT_LT(waiting, 0.05f) << "pale grey before any tick";
  SaveForInspection(Capture(), "consent_ko_waiting");
  for (int i = 0; i < 3; ++i) {
    TapUI(Part(popup, std::string("root/checklist/") + kRows[i] + "/check_btn"));
    StepFrames(10);  // the tick fades in
    if (i < 2) {
      EXPECT_LT(greenness(), 0.05f) << "still disabled after " << i + 1 << " ticks";
    }
  }
  EXPECT_GT(greenness(), 0.2f) << "green once all three are ticked";
  SaveForInspection(Capture(), "consent_ko_ready");
}

// Share of a window rectangle's pixels that are clearly green.
float GreenShare(const engine::Image& image, engine::Rect r) {
  long green = 0, all = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x, ++all) {
      engine::Rgba8 p = image.Pixel(x, y);
      green += p.g > p.r + 50 && p.g > p.b + 50;
    }
  return all ? static_cast<float>(green) / all : 0;
}

TEST_F(PolicyCanvasTest, ATickedBoxShowsItsTick) {
  PolicyPopup* popup = OpenDrawn(1560, 720, "en");
  ASSERT_NE(popup, nullptr);
  engine::GameObject* box = Part(popup, "root/checklist/terms/check_btn");
  engine::Rect r = WindowRect(box);
  EXPECT_LT(GreenShare(Capture(), r), 0.02f);
  TapUI(box);
  StepFrames(10);
  EXPECT_GT(GreenShare(Capture(), r), 0.25f) << "the green tick shows";
  SaveForInspection(Capture(), "consent_en_one_tick");
}

struct ScreenCase {
  const char* name;
  int width, height;
  friend void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }
};

class PolicyCanvasScreenTest : public PolicyCanvasTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(PolicyCanvasScreenTest, ThePanelStaysWholeAndTheBoxesBig) {
  const ScreenCase& c = GetParam();
  PolicyPopup* popup = OpenDrawn(c.width, c.height, "en");
  ASSERT_NE(popup, nullptr);
  engine::Rect panel = WindowRect(Part(popup, "root"));
  EXPECT_GE(panel.x, 0);
  EXPECT_GE(panel.y, 0);
  EXPECT_LE(panel.xMax(), c.width + 0.5f);
  EXPECT_LE(panel.yMax(), c.height + 0.5f);
  // About 9 mm on a phone: at least 64 reference pixels of a 720-pixel-high screen.
  const float scale = std::min(c.width / 1560.0f, c.height / 720.0f);
  for (const char* row : kRows) {
    engine::Rect box = WindowRect(Part(popup, std::string("root/checklist/") + row + "/check_btn"));
    EXPECT_GE(std::min(box.width, box.height), 64 * scale) << row;
  }
  SaveForInspection(Capture(), std::string("consent_en_") + c.name);
}

INSTANTIATE_TEST_SUITE_P(Screens, PolicyCanvasScreenTest,
                         ::testing::Values(ScreenCase{"Reference", 1560, 720}, ScreenCase{"FourThree", 2048, 1536},
                                           ScreenCase{"Wide", 2400, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Quorbel::Util
