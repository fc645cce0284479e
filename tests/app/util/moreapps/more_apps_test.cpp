// The more-apps records (language filtering, first positions, colours, the
// fields a record needs, safe cache names), the picture cache, the scene's
// long-screen rule, container sizes and store links.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/util/moreapps/more_apps_button_manager.h"
#include "app/util/moreapps/more_apps_data_manager.h"
#include "app/util/moreapps/more_apps_scene_manager.h"
#include "engine/core/file_io.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/image.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/net/reachability.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util::MoreApps {
namespace {

using json = nlohmann::json;
// Handed to ParseBannerData as the colour for a banner whose own colour text cannot be read.
const engine::Color kTeal{0.1137255f, 0.7960784f, 0.760784f, 1.0f};

// Builds one banner record. Without lang the cond field is left out, which makes the banner fit
// any language; a size of 0 makes the record incomplete.
json Banner(const std::string& id, const std::string& colour, const char* lang = nullptr, int size = 10) {
  json e = {{"id", id},
            {"img_banner", {{"url", "http://s/a/b/" + id + ".png"}, {"checksum", "c"}, {"color", colour}, {"size", size}}}};
  if (lang) e["cond"] = {{"lang", lang}};
  return e;
}
// Builds the linkinfo record that is matched to a banner by id. With withStore false it has no
// store_id, and the banner of that id must then be dropped.
json Link(const std::string& id, bool withStore = true) {
  json e = {{"id", id}, {"urlscheme", id + "://"}};
  if (withStore) e["store_id"] = "store." + id;
  return e;
}
// Lists the ids in the map's own order, so a comparison with a vector checks the order as well as
// the filtering.
std::vector<std::string> Ids(const OrderedMap<QBBannerData>& map) {
  std::vector<std::string> ids;
  for (const auto& [id, b] : map) ids.push_back(id);
  return ids;
}

TEST(MoreAppsDataTest, LanguageCodesAndFiltering) {
  MoreAppsDataManager m;
  struct Code {
    DeviceLanguage language;
    // Both kinds of Chinese share zh-hans, and French, which has no code of its own here, falls
    // back to en.
    const char* code;
  } codes[] = {{DeviceLanguage::ChineseTraditional, "zh-hans"}, {DeviceLanguage::Chinese, "zh-hans"},
               {DeviceLanguage::Japanese, "ja"}, {DeviceLanguage::Korean, "ko"}, {DeviceLanguage::French, "en"}};
  for (const Code& c : codes) {
    m.languageSetting = c.language;
    EXPECT_EQ(m.languageCode(), c.code);
  }
  // The nolang entry has a cond object without a lang, and no picture either. It has to be left
  // out for both languages without upsetting the parse of its neighbours.
  json list = {{"banners", {Banner("all", "#112233"), Banner("zh", "#112233", "zh-hans"), Banner("en", "#112233", "en"),
                            Banner("ko", "#112233", "ko"), json{{"id", "nolang"}, {"cond", json::object()}}}},
               {"linkinfo", {Link("all"), Link("zh"), Link("en"), Link("ko"), Link("nolang")}}};
  EXPECT_EQ(Ids(MoreAppsDataManager::ParseBannerData(list, "zh-hans", kTeal)), (std::vector<std::string>{"all", "zh"}));
  EXPECT_EQ(Ids(MoreAppsDataManager::ParseBannerData(list, "en", kTeal)), (std::vector<std::string>{"all", "en"}));
}

TEST(MoreAppsDataTest, RepeatsKeepTheirFirstPlaceAndIncompleteRecordsGo) {
  // The id a comes twice, first red and then blue. The last three entries must go: nostore has a
  // link without store_id, empty has a size of 0, and the last one has no id.
  json list = {{"banners",
                {Banner("a", "#FF0000"), Banner("b", "#00FF00"), Banner("a", "#0000FF"), Banner("nostore", "#000000"),
                 Banner("empty", "#000000", nullptr, 0), json{{"img_banner", {{"url", "x"}}}}}},
               {"linkinfo", {Link("a"), Link("b"), Link("nostore", false), Link("empty")}}};
  auto map = MoreAppsDataManager::ParseBannerData(list, "en", kTeal);
  ASSERT_EQ(Ids(map), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(map[0].second.color, (engine::Color{0, 0, 1, 1})) << "the later entry's data in the first one's place";
  EXPECT_EQ(map[0].second.stordId, "store.a");
  EXPECT_EQ(map[0].second.urlScheme, "a://");
}

TEST(MoreAppsDataTest, ColoursAndTheDefaultTeal) {
  struct Case {
    const char* text;
    // A nullopt means the text must be refused. The alpha byte 80 in #FF000080 is 128, so alpha is
    // 128 / 255, about 0.502; the short form #F00 reads as #FF0000. Five digits or a letter past F
    // make no colour.
    std::optional<engine::Color> colour;
  } cases[] = {
      {"#FF000080", engine::Color{1, 0, 0, 128 / 255.0f}}, {"#00FF00", engine::Color{0, 1, 0, 1}},
      {"#F00", engine::Color{1, 0, 0, 1}},                 {"white", engine::Color{1, 1, 1, 1}},
      {"not a colour", std::nullopt},                      {"#12345", std::nullopt},
      {"#GGGGGG", std::nullopt},                           {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = MoreAppsDataManager::ParseHtmlColor(c.text);
    ASSERT_EQ(got.has_value(), c.colour.has_value()) << c.text;
    if (got) {
      EXPECT_NEAR(got->r, c.colour->r, 1e-4) << c.text;
      EXPECT_NEAR(got->a, c.colour->a, 1e-4) << c.text;
    }
  }
  // An unreadable colour does not cost the banner its place: the record stays and takes the
  // fallback.
  json list = {{"banners", {Banner("x", "sea green-ish")}}, {"linkinfo", {Link("x")}}};
  EXPECT_EQ(MoreAppsDataManager::ParseBannerData(list, "en", kTeal)[0].second.color, kTeal);
}

TEST(MoreAppsDataTest, CacheNamesAreThePlainLastSegmentOrNothing) {
  struct Case {
    const char* url;
    // An empty name means the address is refused. The query and fragment are cut off first, so
    // icon_01.png?v=3#top gives icon_01.png. The name becomes part of a path in the cache folder,
    // so dots alone, a leading dot, an empty last segment, percent signs and spaces are all turned
    // down.
    const char* name;
  } cases[] = {
      {"http://s/a/b/icon_01.png", "icon_01.png"}, {"http://s/icon_01.png?v=3#top", "icon_01.png"},
      {"http://s/a/..", ""},                        {"http://s/a/", ""},
      {"http://s/.hidden", ""},                     {"http://s/a%2F..%2Fb.png", ""},
      {"http://s/x/name with space.png", ""},       {"icon.png", "icon.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(MoreAppsDataManager::CacheFileName(c.url), c.name) << c.url;
  EXPECT_EQ(MoreAppsButtonManager::GetLocalFilePath("/cache", "http://s/a/b/icon_01.png"), "/cache/icon_01.png");
  // A record whose picture would be cached under no plain name is dropped.
  json list = {{"icons", {json{{"id", "bad"}, {"img_icon", {{"url", "http://s/../"}, {"checksum", "c"}, {"size", 4}}}},
                          json{{"id", "good"}, {"img_icon", {{"url", "http://s/i.png"}, {"checksum", "c"}, {"size", 4}}}}}}};
  auto icons = MoreAppsDataManager::ParseIconData(list, "en");
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].first, "good");
}

TEST(MoreAppsSceneTest, LongScreensAndStoreLinks) {
  struct Case {
    int w, h;
    // The cases fit one limit for both orientations: long means the short side divided by the long
    // side is below 90 / 161, about 0.5590. 1920x1080 gives 0.5625 and is not long, 1560x720 gives
    // about 0.4615 and is, and 899x1610 falls just under with about 0.5584.
    bool longScreen;
  } cases[] = {{2400, 1080, true}, {1560, 720, true}, {1920, 1080, false}, {2048, 1536, false},
               {900, 1610, false},  // exactly 90:161 in portrait is not long
               {899, 1610, true},   {720, 1280, false}};
  for (const Case& c : cases) EXPECT_EQ(MoreAppsSceneManager::IsLongScreen(c.w, c.h), c.longScreen) << c.w << "x" << c.h;
  EXPECT_EQ(MoreAppsSceneManager::StoreLink("net.x"), "https://play.google.com/store/apps/details?id=net.x");
}

// Runs the picture check as a routine in the engine harness, with a cache folder of its own below
// the harness's data folder.
class PictureCacheTest : public engine::testing::EngineTest {
 protected:
  // The override is not tied to the fixture object, so without this reset the next test would
  // start with the network state of the last one.
  void TearDown() override { engine::SetReachabilityOverride(std::nullopt); }
  // Starts the check on a fresh component and steps frames until the callback has stored an
  // answer. After 200 frames without one it gives up and returns false, so a true result always
  // comes from the callback.
  bool Check(const QBFileData& data) {
    std::optional<bool> answer;
    engine::Component* owner = engine::GameObject::Create("cache")->AddComponent<engine::Component>();
    owner->StartRoutine(MoreAppsDataManager::CheckAndUpdateFile(data, folder.string(), [&](bool ok) { answer = ok; }));
    for (int i = 0; i < 200 && !answer; ++i) StepFrames(1);
    return answer.value_or(false);
  }
  // The harness belongs to the base fixture and is built before this member, so it can be used
  // here. The folder itself is not created yet; a test does that when it needs it.
  std::filesystem::path folder = harness.dataDir() / "cache";
};

TEST_F(PictureCacheTest, AFileOfTheListedLengthIsUsedAndAShortOneIsFetchedAgain) {
  std::filesystem::create_directories(folder);
  // Five bytes, to match the listed length of 5 in the first check. The checksum text stays the
  // same in all three checks, so what varies is the length and the network state.
  engine::FileIO::WriteAtomic((folder / "icon_01.png").string(), std::string_view("12345"));
  engine::SetReachabilityOverride(engine::Reachability::NotReachable);
  EXPECT_TRUE(Check({"http://127.0.0.1:9/a/b/icon_01.png", "c", 5}));
  // One byte short and offline: unusable.
  EXPECT_FALSE(Check({"http://127.0.0.1:9/a/b/icon_01.png", "c", 6}));
  // One byte short and online: fetched again (here from a server that is not
  // there, so the answer is false and the old copy stays as it was).
  engine::SetReachabilityOverride(engine::Reachability::ReachableViaLocalAreaNetwork);
  EXPECT_FALSE(Check({"http://127.0.0.1:9/a/b/icon_01.png", "c", 6}));
  EXPECT_EQ(engine::FileIO::Read((folder / "icon_01.png").string()).bytes, "12345");
}

}  // namespace
}  // namespace Quorbel::Util::MoreApps

namespace Quorbel::Util::MoreApps {
namespace {

// Builds on the picture cache fixture, which also clears the network override after the test.
class MoreAppsButtonTest : public PictureCacheTest {
 protected:
  // Builds a button object the way a scene would, with its picture and button components already
  // linked to the manager, and gives it 30 frames to start up.
  MoreAppsButtonManager* MakeButton() {
    engine::GameObject* o = engine::GameObject::CreateWith<engine::ui::RectTransform>("more");
    auto* image = o->AddComponent<engine::ui::Image>();
    auto* button = o->AddComponent<engine::ui::Button>();
    // Added deferred because the manager's two links are still null at this point.
    auto* manager = o->AddComponentDeferred(std::make_unique<MoreAppsButtonManager>());
    auto* m = static_cast<MoreAppsButtonManager*>(manager);
    m->iconImage = image;
    m->iconButton = button;
    // The world hears of the manager once both links are set, so its start-up does not meet null
    // ones.
    if (engine::World* world = engine::World::Current()) world->OnComponentAdded(m);
    StepFrames(30);
    return m;
  }
};

TEST_F(MoreAppsButtonTest, TheFirstButtonKeepsItsPictureAndLaterOnesShowACachedIcon) {
  engine::SetReachabilityOverride(engine::Reachability::NotReachable);
  // The manager's own folder is used here, not the fixture's, because this is where the button
  // looks for its icons.
  const std::filesystem::path cache = MoreAppsDataManager::localFolderPath();
  std::filesystem::create_directories(cache);
  engine::Image png;
  png.width = png.height = 2;
  // 2 x 2 pixels with 4 bytes each make 16 bytes. The width of 2 is what identifies this picture
  // at the end of the test.
  png.rgba.assign(16, 200);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(engine::EncodePngMemory(png, bytes));
  engine::FileIO::WriteAtomic((cache / "icon_a.png").string(), std::span<const uint8_t>(bytes));
  OrderedMap<QBIconData> icons;
  // The listed size is the encoded length, so the file just written counts as a complete cached
  // copy.
  icons.emplace_back("a", QBIconData{{"http://s/icon_a.png", "c", static_cast<int64_t>(bytes.size())}});
  icons.emplace_back("b", QBIconData{{"http://s/icon_b.png", "c", 99}});  // not cached, no network
  MoreAppsDataManager::Instance().SetIconData(icons);
  // With no list loaded the button stays as it is until a list comes.
  MoreAppsButtonManager* first = MakeButton();
  // The list is static and shared by the buttons, so the first button's run below is also what the
  // second one draws from.
  EXPECT_FALSE(MoreAppsButtonManager::useableList.has_value());
  first->StartRoutine(first->SetIconImage());
  StepFrames(30);
  ASSERT_TRUE(MoreAppsButtonManager::useableList.has_value());
  EXPECT_EQ(MoreAppsButtonManager::useableList->size(), 1u) << "only the cached icon is usable";
  EXPECT_EQ(first->iconImage->sprite, nullptr) << "the first button keeps the picture its scene gave it";
  EXPECT_TRUE(first->iconButton->interactable());
  MoreAppsButtonManager* second = MakeButton();
  second->StartRoutine(second->SetIconImage());
  StepFrames(5);
  // With a single usable icon in the list there is no doubt which picture the second button shows.
  ASSERT_NE(second->iconImage->sprite, nullptr);
  EXPECT_EQ(second->iconImage->sprite->width(), 2);
  // Offline, a press does nothing.
  second->OnButtonClick("MainScene");
  // An empty path shows that the press stopped before the scene to come back to was noted.
  EXPECT_TRUE(MoreAppsDataManager::preScenePath.empty());
}

}  // namespace
}  // namespace Quorbel::Util::MoreApps
