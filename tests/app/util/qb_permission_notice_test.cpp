// The permission notice from its shipped template: the lists the settings
// flags fill and their heights, the optional part hidden without optional
// permissions, the stopped clock, confirming, a notice already confirmed,
// the choice by country, and what it looks like in Korean.
#include "app/util/qb_permission_notice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/app_setup.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/data/localization.h"
#include "engine/data/player_prefs.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/platform/fake/fake_device_info.h"
#include "engine/platform/platform.h"
#include "engine/render/image.h"
#include "engine/render/render_device.h"
#include "engine/render/scene/render_context.h"
#include "engine/render/scene/render_system.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

namespace fs = std::filesystem;
using engine::ui::RectTransform;

// UseFlags writes just these keys, so a name in a test's set that is not listed here has no effect
// on the record.
constexpr const char* kFlags[] = {"RequireInternet",  "RequireNetworkState",  "RequireCamera",  "RequireRecord",
                                  "RequireWriteExternal", "OptionalInternet", "OptionalNetworkState",
                                  "OptionalCamera", "OptionalRecord", "OptionalWriteExternal"};
// The template's contents without the two lists: titles, description, offset.
constexpr float kContentsBase = 260;

// Puts the whole UI on fake platform services, with the shipped assets behind a settings record
// that each test writes for itself. A test calls UseFlags first and Show afterwards, since the
// notice builds its lists from the settings while it is being shown.
class NoticeTest : public engine::testing::EngineTest {
 protected:
  engine::FakePlatform fakes;
  // Holds the settings record written by UseFlags. It lies in the test's own data directory and is
  // listed ahead of the default asset roots.
  fs::path records;
  // Counts the requests for the main scene; the loader set in SetUp only raises this number and
  // opens no scene.
  int menuLoads = 0;

  void SetUp() override {
    fakes = engine::Platform::InstallForTests(&engine());
    engine::Screen::SetSize(1560, 720);
    engine::RegisterRenderComponents();
    engine::ui::RegisterUIComponents();
    engine::ui::UI::Install(engine());
    engine::InstallDataLoaders();
    QBProjectAppSettings::RegisterLoader();
    records = harness.dataDir() / "records";
    fs::create_directories(records);
    std::vector<engine::ResourceRoot> roots{records.string()};
    for (const engine::ResourceRoot& root : DefaultAssetRoots()) roots.push_back(root);
    engine::Resources::SetRoots(roots);
    ASSERT_TRUE(engine::Localization::Load());
    engine::Localization::SetLanguage("ko");
    engine::Application::SetSystemLanguageCode("ko");
    engine::RenderContext::SetDefaultLanguage("ko");
    // The notice appears for this country, so it is the starting value for all tests here; the
    // country test puts its own in its place.
    fakes.device->country = "KR";
    QBPermissionNotice::SetMainSceneLoader([this] { ++menuLoads; });
  }
  void TearDown() override {
    // A notice on screen holds the time scale at 0, and several tests end without confirming it,
    // so the clock is set running again here.
    engine::Time::SetTimeScale(1);
    engine::Localization::Clear();
    engine::Resources::Clear();
    engine::Screen::Reset();
  }

  /// A settings record in which exactly the named flags are on.
  void UseFlags(const std::set<std::string>& on) {
    std::ofstream out(records / "QBSettingAppInfo.json");
    out << "{\"AppName\": \"Tidelet Play\"";
    // Each flag is written out, true or false. UseFlags({"RequireInternet"}) gives one true and
    // nine false, so no flag is left to a default.
    for (const char* flag : kFlags) out << ", \"" << flag << "\": " << (on.count(flag) ? "true" : "false");
    out << "}";
    // Closing writes the buffered text to disk. Left to the destructor, that would happen only
    // after the refresh and the reload below.
    out.close();
    engine::Resources::Refresh();
    // The settings must be read anew after the refresh, or the notice would still go by the flags
    // loaded earlier.
    QBSettingAppInfomation::Reload();
  }
  // Looks the canvas up by name each time, so a null result tells a test that the notice is gone.
  engine::GameObject* Notice() const { return engine::GameObject::Find("PermissionCanvas"); }
  // Returns null when no notice is found after the call, so tests that go on to use the result
  // assert on it first.
  QBPermissionNotice* Show() {
    ShowPermissionNotice();
    engine::GameObject* notice = Notice();
    return notice ? notice->GetComponent<QBPermissionNotice>() : nullptr;
  }
  // A path that leads nowhere counts as inactive. Only the object's own flag is read, so a hidden
  // parent does not change the answer.
  static bool Active(QBPermissionNotice* notice, const std::string& path) {
    engine::Transform* t = notice->transform()->Find(path);
    return t && t->gameObject()->activeSelf();
  }
  // A missing object or text component gives a marker string, so that a comparison fails with a
  // readable message instead of following a null pointer.
  static std::string TextAt(QBPermissionNotice* notice, const std::string& path) {
    engine::Transform* t = notice->transform()->Find(path);
    auto* text = t ? t->gameObject()->GetComponent<engine::ui::Text>() : nullptr;
    return text ? text->text() : "<no text>";
  }
};

// The heights follow from the number of entries: 30 for the list itself plus 221 for each picture.
// None gives 30, one gives 251, two give 472 and five give 1135.
struct ListCase {
  const char* name;
  std::set<std::string> flags;
  std::vector<std::string> required;  // pictures in the required list, in order
  std::vector<std::string> optional;
  float requiredHeight;
  float optionalHeight;
};

class NoticeListTest : public NoticeTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(NoticeListTest, TheFlagsFillTheListsAndSetTheirHeights) {
  const ListCase& c = GetParam();
  UseFlags(c.flags);
  QBPermissionNotice* notice = Show();
  ASSERT_NE(notice, nullptr);

  // Turns a list back into picture names, in child order, by matching each label with the
  // translated terms. A label that fits no term adds nothing, which leaves the result shorter than
  // expected and fails the comparison.
  auto pictures = [](RectTransform* list) {
    std::vector<std::string> names;
    for (engine::Transform* entry : list->children()) {
      auto* image = entry->gameObject()->GetComponent<engine::ui::Image>();
      EXPECT_NE(image->sprite, nullptr);
      EXPECT_EQ(static_cast<RectTransform*>(entry)->sizeDelta(), (engine::Vector2{1600, 221})) << "native size";
      // The label's term is the picture's name, so the label names the picture.
      auto* label = entry->GetChild(0)->gameObject()->GetComponent<engine::ui::Text>();
      for (const char* name : QBPermissionNotice::kEntryImages)
        if (label->text() == engine::Localization::Get(name)) names.push_back(name);
    }
    return names;
  };
  EXPECT_EQ(pictures(notice->requiredList.get()), c.required);
  EXPECT_EQ(pictures(notice->optionalList.get()), c.optional);
  EXPECT_FLOAT_EQ(notice->requiredList->sizeDelta().y, c.requiredHeight);
  EXPECT_FLOAT_EQ(notice->optionalList->sizeDelta().y, c.optionalHeight);
  EXPECT_FLOAT_EQ(notice->requiredList->sizeDelta().x, 1600) << "the width is kept";
  // With two required entries and one optional entry this is 260 + 472 + 251 = 983. An empty
  // optional list still adds its 30, and the base of 260 stays the same although the optional
  // title, description and offset are hidden.
  EXPECT_FLOAT_EQ(notice->contents->sizeDelta().y, kContentsBase + c.requiredHeight + c.optionalHeight);
  // With five required permissions and no optional one the count must be 0, not 5.
  EXPECT_EQ(notice->nPermissionCount, static_cast<int>(c.optional.size())) << "counted anew for the optional list";

  // The three optional parts share one condition: they are all shown as soon as the optional list
  // has an entry, and all hidden otherwise.
  const bool optionalShown = !c.optional.empty();
  for (const char* name : {"Optional_title", "Optional_desc", "Optional_offset"})
    EXPECT_EQ(Active(notice, std::string("panel/ScrollView/Viewport/contents/") + name), optionalShown) << name;
}

const std::string kInternet = "qbpermission_internet", kNetwork = "qbpermission_network_state",
                  kCamera = "qbpermission_camera", kRecord = "qbpermission_record",
                  kWrite = "qbpermission_write_external";

// A set of flags carries no order of its own, so the expected order is the one the notice uses:
// internet, network state, camera, record, write external. Either list may be empty while the
// other is filled.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeListTest,
    ::testing::Values(
        ListCase{"InternetAndNetworkStateRequired", {"RequireInternet", "RequireNetworkState"}, {kInternet, kNetwork},
                 {}, 472, 30},
        ListCase{"WithOptionalStorage",
                 {"RequireInternet", "RequireNetworkState", "OptionalWriteExternal"},
                 {kInternet, kNetwork},
                 {kWrite},
                 472,
                 251},
        ListCase{"EveryKindRequired",
                 {"RequireInternet", "RequireNetworkState", "RequireCamera", "RequireRecord", "RequireWriteExternal"},
                 {kInternet, kNetwork, kCamera, kRecord, kWrite},
                 {},
                 1135,
                 30},
        ListCase{"OnlyOptionalOnes", {"OptionalCamera", "OptionalRecord"}, {}, {kCamera, kRecord}, 30, 472}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoticeTest, WhileShownTheClockStandsStillAndConfirmOpensTheMenuOnce) {
  UseFlags({"RequireInternet", "RequireNetworkState"});
  // Set before the notice is shown, because the threshold is read below without a frame in
  // between. 320 dots per inch are 125.98 per centimetre; half of that is 62.99, cut down to 62.
  engine::Screen::SetDpi(320);
  QBPermissionNotice* notice = Show();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(engine::Time::timeScale(), 0);
  EXPECT_EQ(menuLoads, 0);
  EXPECT_TRUE(Active(notice, "panel/notice_badge"));
  EXPECT_FALSE(Active(notice, "panel/txt_loading"));
  EXPECT_EQ(notice->transform()->Find("PermissionEventSystem")->gameObject()->GetComponent<engine::ui::EventSystem>()
                ->pixelDragThreshold,
            62)
      << "half a centimetre at 320 dpi";
  EXPECT_EQ(TextAt(notice, "panel/txt_title"), engine::Localization::Get("permission_notice_title"));
  EXPECT_EQ(TextAt(notice, "panel/btn_confirm/txt_confirm"), engine::Localization::Get("permission_confirm"));

  // Both presses fall within one frame, while the notice object still exists, so the second one
  // reaches a button that has already been confirmed. It must not ask for the menu again.
  notice->button->Press();
  notice->button->Press();
  EXPECT_EQ(menuLoads, 1);
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("permissionNotice"), 1);
  // The confirmed notice is gone once a frame has run, so the lookup comes after this step.
  StepFrames(1);
  EXPECT_EQ(Notice(), nullptr);
}

TEST_F(NoticeTest, AConfirmedNoticeGoesStraightToTheMenu) {
  UseFlags({"RequireInternet", "RequireNetworkState"});
  // The same key and value that confirming stores, set by hand before the notice is shown.
  engine::PlayerPrefs::SetInt("permissionNotice", 1);
  Show();
  // Checked before any frame has run: the menu is requested during the call that shows the notice.
  EXPECT_EQ(menuLoads, 1);
  EXPECT_EQ(engine::Time::timeScale(), 1);
  StepFrames(1);
  EXPECT_EQ(Notice(), nullptr);
}

// With nothing to list, the notice goes away without counting as confirmed: the clock keeps
// running, the menu is not requested and the stored value still reads 0.
TEST_F(NoticeTest, WithNoPermissionFlaggedTheNoticeRemovesItselfWithoutTheMenu) {
  UseFlags({});
  Show();
  StepFrames(1);
  EXPECT_EQ(Notice(), nullptr);
  EXPECT_EQ(menuLoads, 0);
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("permissionNotice"), 0);
}

TEST_F(NoticeTest, TheCanvasMatchesTheHeightOnALandscapeScreenOnly) {
  UseFlags({"RequireInternet"});
  struct Case {
    int width, height;
    float match;
  };
  // The size is set before each notice is created, because the match value is checked straight
  // after creation. Landscape gives 1, which scales by height alone; portrait gives 0.38, a blend
  // that leans towards the width.
  for (const Case& c : {Case{1560, 720, 1.0f}, Case{720, 1560, 0.38f}}) {
    engine::Screen::SetSize(c.width, c.height);
    QBPermissionNotice* notice = Show();
    ASSERT_NE(notice, nullptr);
    EXPECT_FLOAT_EQ(notice->GetComponent<engine::ui::CanvasScaler>()->matchWidthOrHeight, c.match);
    // Removed at once rather than at the end of a frame, so that the lookup by name in the next
    // round cannot find this notice again.
    engine::DestroyImmediate(notice->gameObject());
  }
}

struct CountryCase {
  const char* name;
  const char* country;
  bool notice;
};

class NoticeCountryTest : public NoticeTest, public ::testing::WithParamInterface<CountryCase> {};

// Exactly one of two things happens: the notice stands and the menu waits, or there is no notice
// and the menu is requested once.
TEST_P(NoticeCountryTest, OnlyKoreaSeesTheNoticeEveryoneElseGoesToTheMenu) {
  UseFlags({"RequireInternet", "RequireNetworkState"});
  fakes.device->country = GetParam().country;
  ShowPermissionNotice();
  EXPECT_EQ(Notice() != nullptr, GetParam().notice);
  EXPECT_EQ(menuLoads, GetParam().notice ? 0 : 1);
}

// An empty country code is treated like a foreign one and leads to the menu.
INSTANTIATE_TEST_SUITE_P(Cases, NoticeCountryTest,
                         ::testing::Values(CountryCase{"Korea", "KR", true}, CountryCase{"Japan", "JP", false},
                                           CountryCase{"UnitedStates", "US", false},
                                           CountryCase{"NoCountry", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The notice as the screen shows it, in Korean, on the reference screen. The
// picture is written to $ENGINE_RENDER_TEST_OUTPUT/permission_notice_ko.png
// when that folder is set, for a person to look at.
class NoticeDrawingTest : public NoticeTest {
 protected:
  // Set by SetUp, which hands the device over to the render system; the test reads its finished
  // frame through this pointer.
  engine::RenderSystem* render = nullptr;
  void SetUp() override {
    // Drawing comes first: the UI adds its passes to the render system it finds.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::DeviceOptions options;
    options.headless = true;
    // The same size that NoticeTest::SetUp gives the screen, so that a pixel in the captured frame
    // is a pixel of the screen.
    options.width = 1560;
    options.height = 720;
    std::string error;
    auto device = engine::RenderDevice::Create(options, &error);
    ASSERT_NE(device, nullptr) << error;
    render = engine::RenderSystem::Install(engine(), std::move(device));
    NoticeTest::SetUp();
  }
};

TEST_F(NoticeDrawingTest, TheKoreanNoticeDrawsItsPanelListsAndButton) {
  // Two required entries and one optional entry, so that both lists have something to draw.
  UseFlags({"RequireInternet", "RequireNetworkState", "OptionalWriteExternal"});
  ASSERT_NE(Show(), nullptr);
  StepFrames(2);

  engine::Image frame;
  ASSERT_TRUE(render->Capture(frame));
  // An unset variable and an empty one both skip the file; the checks below run either way.
  if (const char* dir = std::getenv("ENGINE_RENDER_TEST_OUTPUT"); dir && *dir)
    engine::EncodePng(frame, std::string(dir) + "/permission_notice_ko.png");

  // At 1560 x 720 the canvas is scaled by 0.5 around the screen's centre.
  auto at = [&](int x, int y) { return frame.Pixel(x, y); };  // window pixels from the top-left
  const engine::Rgba8 outside = at(40, 360);
  // The three channels add up to 765 at most, so below 200 is dark and above 700, as for the
  // panel, is almost white.
  EXPECT_LT(outside.r + outside.g + outside.b, 200) << "the game behind is dimmed";
  // At half scale a list 1600 units wide covers 800 pixels. Centred on x = 780 it ends at 1180,
  // which leaves this point on the bare panel.
  const engine::Rgba8 paper = at(1220, 300);
  EXPECT_GT(paper.r + paper.g + paper.b, 700) << "the white panel beside the list";
  const engine::Rgba8 confirm = at(700, 650);
  // Compares green with red instead of asking for one exact colour, so a small change of shade
  // does not fail the test.
  EXPECT_GT(confirm.g, confirm.r + 40) << "the green confirm button at the bottom";
  const engine::Rgba8 badge = at(443, 200);
  EXPECT_GT(badge.b, 200);
  EXPECT_LT(badge.r, 150) << "the blue badge of the first entry, internet";
  int dark = 0;  // pixels of the title's glyphs
  // Scans one row of 300 pixels across the title and adds 1 for each dark one. Requiring just more
  // than 10 leaves room for differences in how the glyphs are drawn, while an empty title on white
  // paper would give none.
  for (int x = 450; x < 750; ++x) dark += at(x, 58).r < 100;
  EXPECT_GT(dark, 10) << "the title is written";
}

}  // namespace
}  // namespace Quorbel::Util
