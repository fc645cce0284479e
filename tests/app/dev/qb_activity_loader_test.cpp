/*
 * Checks that QBActivityLoader builds the chosen content's activity and overlay under itself,
 * connects the overlay's buttons, colours the camera background and reports the game. Tests write
 * the content's templates first, then OpenActivity puts the content's name into the static
 * QBListDataManager fields and opens the scene, where the loader picks it up. A recording activity
 * takes the place of a real game, so variant steps can be read back as a list of indexes. The
 * current variant is kept in the static QBBaseFramework::nSceneIndex.
 */
#include "app/dev/qb_activity_loader.h"
#include "app/dev/activity_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dev/qb_base_framework.h"
#include "app/dev/tidelet_base_framework.h"
#include "app/util/qb_list_data_manager.h"
#include "engine/core/game_object.h"
#include "engine/data/component_registry.h"
#include "engine/render/scene/camera.h"
#include "engine/ui/button.h"
#include "tests/app/dev/scene_flow_fixture.h"

namespace Quorbel::Dev {
namespace {

using Util::QBListDataManager;

// An activity that writes down the variants it was asked to load and plays nothing.
class VariantRecorder : public TideletBaseFramework {
 public:
  const char* TypeName() const override { return "VariantRecorder"; }
  // Keeps every request in order, including the one made when the activity starts, so a repeated
  // or missing load shows up in the list.
  void LoadResoures(int index) override { loaded.push_back(index); }
  void InitGame() override {}
  std::vector<int> loaded;
};

// An "Activity" scene as the app has it: cameras (the main one with a colour
// detector), the loader, colour markers kept per content, a stand-in overlay.
constexpr const char* kActivityScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "UICameraColorDetector"}]},
  {"name": "UICamera", "components": [{"type": "Camera", "depth": 1}]},
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "QBActivityLoader", "components": [{"type": "QBActivityLoader", "fallbackUI": "FallbackUI"}]},
  {"name": "BGColorCodes", "children": [
    {"name": "bread", "active": false, "children": [{"name": "FFE3A8", "tag": "BGColorCode"}]}]},
  {"name": "FallbackUI", "rect": {}, "components": [{"type": "Canvas"}, {"type": "UICommon"}],
   "children": [{"name": "btn_home", "rect": {"sizeDelta": [100, 100]},
                 "components": [{"type": "Image"}, {"type": "Button"}]}]}
]})";

// The btn_prev text ends with its own comma, so leaving it out still gives valid JSON. The next
// and home buttons are always present.
std::string Overlay(bool withPrev) {
  std::string prev = withPrev ? R"({"name": "btn_prev", "rect": {"sizeDelta": [100, 100], "anchoredPosition": [-300, 0]},
                                    "components": [{"type": "Image"}, {"type": "Button"}]},)"
                              : "";
  return R"({"name": "ui", "rect": {}, "components": [{"type": "Canvas"}, {"type": "UICommon"}], "children": [)" + prev +
         R"({"name": "btn_next", "rect": {"sizeDelta": [100, 100], "anchoredPosition": [300, 0]},
             "components": [{"type": "Image"}, {"type": "Button"}]},
            {"name": "btn_home", "rect": {"sizeDelta": [100, 100], "anchoredPosition": [0, 200]},
             "components": [{"type": "Image"}, {"type": "Button"}]}]})";
}

class ActivityLoaderTest : public testing::SceneFlowTest {
 protected:
  void SetUp() override {
    SceneFlowTest::SetUp();
    // The name given here is the one the activity templates use as component type; without the
    // registration they could not be built.
    engine::ComponentRegistry::Add<VariantRecorder>("VariantRecorder");
    WriteAsset("scenes/Activity.json", kActivityScene);
    engine::SceneManager::Reset();  // the scene file, not the fixture's code-built scene
    engine::InstallDataLoaders();
    // MainScene is registered after the Reset above, which would have dropped it. The home button
    // tests need it as their destination.
    RegisterScene("MainScene", true);
  }

  /// The content's activity template: an activity with `variants`, and a colour marker when given.
  void WriteActivity(const std::string& contents, int variants, const std::string& marker = "") {
    // The optional part starts with a comma because it is appended after the components array.
    // Without a marker the template has no children at all.
    std::string children = marker.empty() ? "" : R"(, "children": [{"name": ")" + marker + R"(", "tag": "BGColorCode"}])";
    WriteAsset("gamescenes/games/" + contents + "/prefabs/activity.json",
               R"({"name": "activity", "components": [{"type": "VariantRecorder", "nIncludeContentsCount": )" +
                   std::to_string(variants) + "}]" + children + "}");
  }
  void WriteOverlay(const std::string& contents, bool withPrev = true) {
    WriteAsset("gamescenes/games/" + contents + "/prefabs/" + contents + "_ui.json", Overlay(withPrev));
  }

  /// Opens the activity scene for a content, as the menu does.
  QBActivityLoader* OpenActivity(const std::string& contents) {
    // Both names must be set before the scene opens, since the loader builds its paths from them:
    // "games" and "bread" lead to gamescenes/games/bread/prefabs/activity.
    QBListDataManager::activityName = "games";
    QBListDataManager::contentsName = contents;
    OpenScene("Activity");
    engine::GameObject* object = engine::GameObject::Find("QBActivityLoader");
    QBActivityLoader* loader = object ? object->GetComponent<QBActivityLoader>() : nullptr;
    // ASSERT cannot be used in a function that returns a value, so a missing loader is noted here
    // with the log lines and null is returned. Callers that use the loader assert on it
    // themselves.
    EXPECT_NE(loader, nullptr) << ::testing::PrintToString(log().Lines());
    return loader;
  }

  VariantRecorder* Recorder(QBActivityLoader* loader) {
    // Gives null when no activity was built or when it is of another type.
    return dynamic_cast<VariantRecorder*>(loader->currentFramework.get());
  }
  static engine::Color Background() { return engine::Camera::main()->backgroundColor; }
};

// The type word is the one the activity's folder declares; contents without
// an activity have none.
TEST(GameType, EachContentHasItsTypeWord) {
  // The word is not always the content's name: bubbletap gives "bubble" and cardflip gives "card".
  // "Bread" gives nothing, so the match is case-sensitive.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"bread", "bread"}, {"bubbletap", "bubble"}, {"cardflip", "card"}, {"video", ""}, {"", ""}, {"Bread", ""}};
  for (const auto& [contents, type] : cases) EXPECT_EQ(QBActivityLoader::GameTypeOf(contents), type) << contents;
  // Going through the registry as well covers entries that the table above does not list.
  for (const ActivityEntry& activity : Activities())
    EXPECT_EQ(QBActivityLoader::GameTypeOf(activity.contentsName), activity.gameType) << activity.contentsName;
}

TEST_F(ActivityLoaderTest, TheActivityAndItsOverlayComeUpUnderTheLoader) {
  WriteActivity("bread", 3, "FFE3A8");
  WriteOverlay("bread");
  QBActivityLoader* loader = OpenActivity("bread");
  ASSERT_NE(loader, nullptr);

  ASSERT_TRUE(loader->currentActivity);
  ASSERT_TRUE(loader->currentUI);
  EXPECT_EQ(loader->currentActivity->transform()->parent(), loader->transform());
  EXPECT_EQ(loader->currentUI->transform()->parent(), loader->transform());
  ASSERT_NE(Recorder(loader), nullptr);
  // Exactly one load of variant 0 is expected; a second entry would mean that the loader had asked
  // for it as well.
  EXPECT_EQ(Recorder(loader)->loaded, std::vector<int>{0}) << "the activity's own start loads its variant";
  EXPECT_FALSE(engine::GameObject::Find("FallbackUI")) << "the content's overlay replaces the stand-in";
}

TEST_F(ActivityLoaderTest, TheOverlaysButtonsStepTheVariantsAndGoHome) {
  WriteActivity("bread", 3);
  WriteOverlay("bread");
  QBActivityLoader* loader = OpenActivity("bread");
  ASSERT_NE(loader, nullptr);
  auto press = [](const char* name) { engine::GameObject::Find(name)->GetComponent<engine::ui::Button>()->Press(); };

  press("btn_next");
  press("btn_next");
  press("btn_next");
  press("btn_prev");
  // The first 0 comes from the start. Two steps forward give 1 and 2, the third wraps from 2 to 0,
  // and the step back wraps from 0 to 2.
  EXPECT_EQ(Recorder(loader)->loaded, (std::vector<int>{0, 1, 2, 0, 2}));
  EXPECT_EQ(QBBaseFramework::nSceneIndex, 2);

  press("btn_home");
  EXPECT_TRUE(RunUntil([this] { return ActiveScene() == "MainScene"; }));
}

TEST_F(ActivityLoaderTest, AnOverlayWithoutPreviousGetsNeitherStepButHome) {
  WriteActivity("bread", 3);
  WriteOverlay("bread", false);
  QBActivityLoader* loader = OpenActivity("bread");
  ASSERT_NE(loader, nullptr);
  // The two step buttons are connected as a pair: without btn_prev, btn_next gets no listener
  // either. Home does not depend on them and still gets its one.
  EXPECT_EQ(engine::GameObject::Find("btn_next")->GetComponent<engine::ui::Button>()->onClick.listenerCount(), 0);
  EXPECT_EQ(engine::GameObject::Find("btn_home")->GetComponent<engine::ui::Button>()->onClick.listenerCount(), 1);
}

// count is the number of variants in the template and from is the variant shown before the step.
struct JumpCase {
  int count;
  int from;
  bool isNext;
  int to;  // -1: nothing is loaded
};

class JumpContentsTest : public ActivityLoaderTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpContentsTest, StepsWrapAroundBothWays) {
  const JumpCase& c = GetParam();
  WriteActivity("cardflip", c.count);
  QBActivityLoader* loader = OpenActivity("cardflip");
  ASSERT_NE(loader, nullptr);
  // The start has already loaded variant 0, so the list is emptied to leave only what the step
  // does. The index is set after opening for the same reason, as the start-up is over by then.
  Recorder(loader)->loaded.clear();
  QBBaseFramework::nSceneIndex = c.from;

  loader->JumpContents(c.isNext);
  if (c.to < 0) {
    EXPECT_TRUE(Recorder(loader)->loaded.empty());
    // With no variants the index must stay where it was as well, and not move to a variant that
    // does not exist.
    EXPECT_EQ(QBBaseFramework::nSceneIndex, c.from);
  } else {
    EXPECT_EQ(Recorder(loader)->loaded, std::vector<int>{c.to});
    EXPECT_EQ(QBBaseFramework::nSceneIndex, c.to);
  }
}

// With five variants, 4 steps forward to 0 and 0 steps back to 4. A single variant steps onto
// itself and is loaded again, while a count of 0 has nowhere to go and loads nothing.
INSTANTIATE_TEST_SUITE_P(Variants, JumpContentsTest,
                         ::testing::Values(JumpCase{5, 4, true, 0}, JumpCase{5, 0, false, 4}, JumpCase{5, 2, true, 3},
                                           JumpCase{5, 2, false, 1}, JumpCase{1, 0, true, 0}, JumpCase{0, 0, true, -1}),
                         [](const auto& info) {
                           const JumpCase& c = info.param;
                           // Gives names such as NextFrom4Of5. GoogleTest accepts no spaces or
                           // signs in them and needs each one to be unique.
                           return std::string(c.isNext ? "Next" : "Previous") + "From" + std::to_string(c.from) +
                                  "Of" + std::to_string(c.count);
                         });

TEST_F(ActivityLoaderTest, TheFirstGameOfARunIsReportedOnce) {
  WriteActivity("bread", 1);
  WriteActivity("cardflip", 1);
  OpenActivity("bread");
  OpenActivity("cardflip");
  OpenActivity("bread");

  const engine::FakeAnalytics& analytics = *fakes.analytics;
  // Three openings give three game_tap events but one game_tap_first, for the bread that came
  // first. Neither a different game nor the return to bread may send it again.
  EXPECT_EQ(analytics.Count("game_tap"), 3);
  ASSERT_EQ(analytics.Count("game_tap_first"), 1);
  for (const engine::AnalyticsEvent& e : analytics.events)
    if (e.name == "game_tap_first") {
      EXPECT_EQ(e.params, (engine::AnalyticsParams{{"type", "bread"}}));
    }
  // Screen names are built from the type word, so cardflip appears as game_card.
  EXPECT_EQ(analytics.screens, (std::vector<std::string>{"game_bread", "game_card", "game_bread"}));
  EXPECT_TRUE(log().Contains("[Firebase] event : game_tap / type / card"));
}

TEST_F(ActivityLoaderTest, AContentWithoutTemplatesKeepsTheStandInAndSaysWhatIsMissing) {
  QBActivityLoader* loader = OpenActivity("bread");
  ASSERT_NE(loader, nullptr);
  // The Korean text says that the named item does not exist. Activity and overlay are reported
  // separately, so a missing activity does not stop the loader from trying the overlay.
  EXPECT_TRUE(log().Contains("gamescenes/games/bread/prefabs/activity 이(가) 존재하지 않습니다."));
  EXPECT_TRUE(log().Contains("gamescenes/games/bread/prefabs/bread_ui 이(가) 존재하지 않습니다."));
  EXPECT_FALSE(loader->currentActivity);
  EXPECT_TRUE(engine::GameObject::Find("FallbackUI"));
  loader->JumpContents(true);  // nothing to step: must not fail

  engine::GameObject::Find("FallbackUI/btn_home")->GetComponent<engine::ui::Button>()->Press();
  EXPECT_TRUE(RunUntil([this] { return ActiveScene() == "MainScene"; })) << "the stand-in's home button works";
}

TEST_F(ActivityLoaderTest, AnOverlayThatDoesNotBuildLeavesTheStandIn) {
  WriteActivity("bread", 1);
  WriteAsset("gamescenes/games/bread/prefabs/bread_ui.json",
             R"({"name": "ui", "rect": {}, "components": [{"type": "NoSuchOverlay"}]})");
  QBActivityLoader* loader = OpenActivity("bread");
  ASSERT_NE(loader, nullptr);
  EXPECT_FALSE(loader->currentUI);
  EXPECT_TRUE(log().Contains("unknown component type 'NoSuchOverlay'"));
  ASSERT_TRUE(engine::GameObject::Find("FallbackUI/btn_home"));
  engine::GameObject::Find("FallbackUI/btn_home")->GetComponent<engine::ui::Button>()->Press();
  EXPECT_TRUE(RunUntil([this] { return ActiveScene() == "MainScene"; }));
}

// expected is the camera background after loading, and line is the log text that tells which
// marker was used or that none was found.
struct ColourCase {
  const char* name;
  const char* contents;
  const char* templateMarker;  // "" for none
  engine::Color expected;
  const char* line;
};

class BackgroundColourTest : public ActivityLoaderTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(BackgroundColourTest, TheMainCameraTakesTheMarkersColour) {
  const ColourCase& c = GetParam();
  WriteActivity(c.contents, 1, c.templateMarker);
  OpenActivity(c.contents);
  const engine::Color bg = Background();
  // The tolerance of 0.01 is a little over two steps of an 8-bit channel, each about 0.004, so
  // rounding passes and a different colour code does not.
  EXPECT_NEAR(bg.r, c.expected.r, 0.01);
  EXPECT_NEAR(bg.g, c.expected.g, 0.01);
  EXPECT_NEAR(bg.b, c.expected.b, 0.01);
  EXPECT_TRUE(log().Contains(c.line));
}

// The scene file always holds FFE3A8 for bread, so the first case shows that the activity's own
// marker wins and the second that the scene's marker is used without one. The content "running"
// has no marker in the scene. "sea" is found and logged but is no colour code, so the background
// is black, as it is with no marker.
INSTANTIATE_TEST_SUITE_P(
    Markers, BackgroundColourTest,
    ::testing::Values(
        ColourCase{"TheActivityBringsItsOwn", "bread", "2A7FC9", {0x2A / 255.f, 0x7F / 255.f, 0xC9 / 255.f, 1},
                   "change camera color form code obj : #2A7FC9"},
        ColourCase{"TheSceneKeepsOneForTheContent", "bread", "", {1.0f, 0xE3 / 255.f, 0xA8 / 255.f, 1},
                   "change camera color form code obj : #FFE3A8"},
        ColourCase{"NoMarkerAnywhere", "running", "", {0, 0, 0, 1}, "[Exception] can't find color code obj"},
        ColourCase{"NotAColourCode", "running", "sea", {0, 0, 0, 1}, "change camera color form code obj : #sea"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Quorbel::Dev
