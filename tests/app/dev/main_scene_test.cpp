// The main menu on a small menu of its own: two strips, a scroll view, the
// title, the information button and one winter decoration.
#include "app/dev/main_scene.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/account/kids_lock_popup.h"
#include "app/account/membership_manager.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_popup_manager.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/application.h"
#include "engine/data/player_prefs.h"
#include "engine/platform/fake/fake_url_opener.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "tests/app/account/account_test_support.h"
#include "tests/app/dev/scene_flow_fixture.h"

namespace Quorbel::Dev {
namespace {

using Util::QBSoundManager;

// Builds one strip, 3000 px wide against a 1000 px screen, so there is plenty to scroll. The
// buttons sit at 200, 500 and 800 px, which keeps all three on screen at the start, and tests can
// tap them without scrolling first.
std::string Strip(const char* suffix) {
  auto button = [](const char* name, int x) {
    return std::string(R"({"name": ")") + name + R"(", "rect": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
             "anchoredPosition": [)" + std::to_string(x) + R"(, 0], "sizeDelta": [150, 150]},
             "components": [{"type": "Image"}, {"type": "Button"}]})";
  };
  return std::string(R"({"name": "Content_)") + suffix + R"(",
      "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5], "sizeDelta": [3000, 0]},
      "components": [{"type": "Image"}],
      "children": [)" + button("bread", 200) + "," + button("video", 500) + "," + button("soundbook", 800) + "]}";
}

// Both strips hang under the scroll view, and the scene has to choose one. Inertia is off, so the
// strip stops with the finger and its position can be compared exactly afterwards. MainScene sits
// on a child of the root, which is why tests reach the other menu parts through its parent.
const std::string kMenu = R"({"name": "Menu", "rect": {},
  "components": [{"type": "Canvas"}],
  "children": [
    {"name": "Scroll View", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"type": "ScrollRect", "horizontal": true, "vertical": false, "inertia": false}],
     "children": [)" + Strip("aos") + "," + Strip("ios") + R"(]},
    {"name": "snow", "tag": "Seasonal", "rect": {"sizeDelta": [10, 10]}},
    {"name": "title", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "sizeDelta": [200, 80]},
     "components": [{"type": "Image", "raycastTarget": false}]},
    {"name": "btn_info", "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [60, -60], "sizeDelta": [80, 80]},
     "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "Controller", "components": [{"type": "MainScene"}]}
  ]})";

// Builds the menu from templates in the asset folder and offers ways to find the kept strip, make
// a round trip through a game and see which clips are playing. Tests that need another store,
// platform or language set it before OpenScene, because the menu reads its surroundings as it
// comes up.
class MainSceneTest : public testing::SceneFlowTest {
 protected:
  void SetUp() override {
    SceneFlowTest::SetUp();
    engine::Screen::SetSize(1000, 500);  // 50 px to a world unit
    MainScene::RegisterComponent();
    Account::RegisterAccountComponents();
    Util::QBProjectAppSettings::RegisterLoader();
    WriteAsset("prefabs/menu.json", kMenu);
    WriteAsset("_common/_ui/popup/prefabs/PopupKidsLock.json", Account::testing::KidsLockTemplate());
    WriteAsset("_common/_ui/popup/prefabs/PopupLoginInfo_landscape.json", Account::testing::LoginInfoTemplate());
    WriteAsset("gamescenes/mainscene/images/res-en/title.png", "");
    // The effects last 0.3 s, a length the swipe tests count on, while the music is long enough
    // not to run out during a test.
    for (const char* name : {"button", "scroll_d", "scroll_u"})
      Account::testing::WriteWav(assets / "_common/sounds" / (std::string(name) + ".wav"), 0.3);
    Account::testing::WriteWav(assets / "_common/sounds/bgm_main.wav", 30);
    WriteSettings("Google");
    // The menu is instantiated anew on each load, so every arrival gets a fresh MainScene object.
    // Whatever should survive a trip to a game, such as the scroll position, has to live outside
    // that object.
    engine::SceneManager::RegisterScene("MainScene", [] {
      BuildCameras(true);
      engine::Instantiate(engine::Resources::Load<engine::Template>("prefabs/menu"));
    });
  }
  // Tests here change the platform and the system language, which are set through static calls and
  // would otherwise reach the next test.
  void TearDown() override {
    engine::Application::Reset();
    SceneFlowTest::TearDown();
  }

  // Replaces the settings file and reloads it, so a test can override the "Google" written by
  // SetUp, provided it does so before the scene opens. Both store links are always written; which
  // one is used depends on the language and not on this argument.
  void WriteSettings(const char* store) {
    WriteAsset("QBSettingAppInfo.json", std::string(R"({"AndroidPlatform": ")") + store + R"(",
      "soundBookUrl_mirrabelstore_ko": "https://store.example/book?utm_source=a&utm_medium=b&utm_campaign=c",
      "soundBookUrl_amazon": "https://market.example/book?channel=a"})");
    Util::QBSettingAppInfomation::Reload();
  }

  // Returns null while no menu controller exists, for example in the middle of a scene change. The
  // waiting loops rely on that; other callers use the result directly and need the menu to be up.
  MainScene* Menu() const {
    engine::GameObject* o = engine::GameObject::Find("Controller");
    return o ? o->GetComponent<MainScene>() : nullptr;
  }
  /// A button of the kept strip.
  engine::GameObject* StripButton(const std::string& name) const {
    // The search starts at the kept strip because both strips are written with the same button
    // names, and a search by name alone would not say which strip a button belongs to.
    engine::Transform* t = Menu()->contentRect()->Find(name);
    return t ? t->gameObject() : nullptr;
  }
  engine::Vector2 StripAt() const { return Menu()->contentRect()->anchoredPosition(); }

  /// Goes to a game and back home, as the child does.
  void PlayAGameAndComeBack() {
    // A failed ASSERT here ends only this helper and not the calling test. The way back waits for
    // the controller as well as the scene name, since callers use Menu() straight afterwards.
    QBSceneController::LoadingGameScene("bread");
    ASSERT_TRUE(RunUntil([this] { return ActiveScene() == "Activity"; }));
    StepFrames(2);
    QBSceneController::OnBack();
    ASSERT_TRUE(RunUntil([this] { return ActiveScene() == "MainScene" && Menu(); }));
    StepFrames(2);
  }

  /// The clips that are playing now (a playing effect is out of the idle pool).
  static std::set<std::string> Playing() {
    // A set, so a clip playing on two sources is listed once. The menu music may be listed too,
    // and callers filter by name.
    std::set<std::string> names;
    for (engine::AudioSource* source : QBSoundManager::Instance()->gameObject()->GetComponents<engine::AudioSource>())
      if (source->isPlaying() && source->clip()) names.insert(source->clip()->name());
    return names;
  }
  static engine::AudioSource* Music() {
    // Takes the first playing source of the music pool. Null means silence, so tests assert on the
    // result before they read its time.
    for (const auto& source : QBSoundManager::Instance()->audioBGMPool())
      if (source && source->isPlaying()) return source.get();
    return nullptr;
  }
};

TEST_F(MainSceneTest, TheStripComesBackWhereItWasLeftAfterAGame) {
  OpenScene("MainScene");
  EXPECT_EQ(StripAt().x, 0) << "a run starts at the beginning";
  // Drags 500 px to the left. The check below asks only for more than 200 px of movement, so it
  // does not depend on how far the finger travels before a drag begins.
  harness.Drag(800, 250, 300, 250, 0.5);
  StepFrames(2);
  const engine::Vector2 left = StripAt();
  ASSERT_LT(left.x, -200) << "the drag scrolled the strip";
  // The static scrollPos must already hold the strip's place before the menu is left, because the
  // component that knows it goes away with the scene.
  EXPECT_EQ(MainScene::scrollPos.x, left.x);

  PlayAGameAndComeBack();
  EXPECT_EQ(StripAt().x, left.x);
  EXPECT_EQ(StripAt().y, left.y);
}

// Stored app starts and whether the decorations show.
class MainSceneSeasonal : public MainSceneTest, public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(MainSceneSeasonal, DecorationsShowOnTheFirstFourStarts) {
  // The case with 0 leaves the key unset, as on a device where the app has never run.
  if (GetParam().first > 0) engine::PlayerPrefs::SetInt("app_open_count", GetParam().first);
  OpenScene("MainScene");
  // A hidden decoration must still exist and merely be inactive, so the object is looked up first
  // and its own active flag is compared.
  engine::Transform* snow = Menu()->transform()->parent()->Find("snow");
  ASSERT_NE(snow, nullptr);
  EXPECT_EQ(snow->gameObject()->activeSelf(), GetParam().second);
}

// The limit lies between 4 and 5: a stored count of 4 still shows the decorations, and 5 no longer
// does.
INSTANTIATE_TEST_SUITE_P(OpenCounts, MainSceneSeasonal,
                         ::testing::Values(std::pair{0, true}, std::pair{4, true}, std::pair{5, false},
                                           std::pair{12, false}));

TEST_F(MainSceneTest, MenuMusicRestartsOnlyAfterAnActivity) {
  // From the title: "bgm_main" already plays and goes on.
  QBSoundManager::Instance()->PlayBGM("_common/sounds/bgm_main");
  // Two seconds of playing give the music a position that a restart would lose. The limits below,
  // 1.9 s and then 3.0 s, can only be passed if the same playback went on through both arrivals.
  AdvanceSeconds(2);
  OpenScene("MainScene");
  ASSERT_NE(Music(), nullptr);
  EXPECT_GT(Music()->time(), 1.9f) << "not restarted on arrival from the title";

  // From the more-apps scene, which leaves the music alone.
  engine::SceneManager::LoadScene("MoreAppsScene");
  StepFrames(2);
  QBSceneController::OnBack();
  ASSERT_TRUE(RunUntil([this] { return ActiveScene() == "MainScene" && Menu(); }));
  ASSERT_NE(Music(), nullptr);
  EXPECT_GT(Music()->time(), 3.0f) << "not restarted on arrival from the more-apps scene";

  // From an activity: the way there stopped it, so it starts again.
  PlayAGameAndComeBack();
  ASSERT_NE(Music(), nullptr);
  EXPECT_EQ(Music()->clip()->name(), "bgm_main");
  EXPECT_LT(Music()->time(), 0.5f) << "started anew";
}

TEST_F(MainSceneTest, FirstEntryIsSentOncePerRun) {
  OpenScene("MainScene");
  PlayAGameAndComeBack();
  int firstEnters = 0;
  // Adds one for each matching event. The menu has been entered twice by now, so a count of 2
  // would mean that the event is tied to the scene and not to the run.
  for (const auto& e : fakes.analytics->events) firstEnters += e.name == "main_first_enter";
  EXPECT_EQ(firstEnters, 1);
  EXPECT_EQ(fakes.analytics->screens.front(), "main");
}

// A finger's path in pixels and the swipe sounds it should bring.
struct SwipeCase {
  const char* name;
  float dx;          // total move, in pixels (50 to a world unit)
  bool scrollable;   // false: the scroll view is off, the strip cannot move
  // Clip names without folder or extension. An empty set means that the swipe must stay silent.
  std::set<std::string> heard;
};

class MainSceneSwipe : public MainSceneTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(MainSceneSwipe, SwipeSoundNeedsAScrollAndAWorldUnit) {
  OpenScene("MainScene");
  // With the scroll view off the finger still travels 300 px, or six world units, so this case
  // shows that distance alone brings no sound.
  if (!GetParam().scrollable) Menu()->scrollRect()->SetEnabled(false);
  const float x0 = 600, y = 250;
  harness.Press(x0, y);
  StepFrames(1);
  std::set<std::string> heard;
  const int steps = 30;
  // The finger moves in 30 steps of one frame each, and the playing clips are sampled after every
  // step. A 0.3 s sound can be over before the release, so a single look at the end could miss it.
  for (int i = 1; i <= steps; ++i) {
    harness.MoveTo(x0 + GetParam().dx * i / steps, y);
    StepFrames(1);
    for (const std::string& name : Playing())
      if (name.rfind("scroll_", 0) == 0) heard.insert(name);
  }
  harness.Release();
  StepFrames(1);
  EXPECT_EQ(heard, GetParam().heard);
}

// At 50 px to a unit, 45 px is 0.9 of a unit and stays silent, while 200 px is four units. Moving
// left must bring only scroll_u and moving right only scroll_d, since the sets are compared as a
// whole.
INSTANTIATE_TEST_SUITE_P(
    Drags, MainSceneSwipe,
    ::testing::Values(SwipeCase{"SlowUnderAUnit", -45, true, {}},
                      SwipeCase{"LeftPastAUnit", -200, true, {"scroll_u"}},
                      SwipeCase{"RightPastAUnit", 200, true, {"scroll_d"}},
                      SwipeCase{"NoScrollNoSound", -300, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainSceneTest, OneSwipeSoundAtATimeWithARestBetween) {
  OpenScene("MainScene");
  harness.Press(900, 250);
  StepFrames(1);
  int starts = 0;
  bool was = false;
  // 600 px in 0.5 s is twelve world units, but the sound lasts 0.3 s and rests 0.5 s.
  for (int i = 1; i <= 30; ++i) {
    harness.MoveTo(900 - 20.0f * i, 250);
    StepFrames(1);
    // Counts the moments when the routine goes from idle to running. Sound and rest together take
    // 0.8 s, longer than the 0.5 s drag, so a second start would mean that the rest was skipped.
    const bool now = Menu()->corScrollSound.IsRunning();
    starts += now && !was;
    was = now;
  }
  harness.Release();
  EXPECT_EQ(starts, 1);
}

// Platform and store, and the strip that stays.
struct KeptCase {
  engine::RuntimePlatform platform;
  const char* store;
  const char* kept;
  const char* dropped;
};

class MainSceneKept : public MainSceneTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(MainSceneKept, OneStripStaysAndItsButtonsOpenTheirContent) {
  // Platform and store are set before the scene opens, because the strip is chosen while the menu
  // comes up.
  engine::Application::SetPlatform(GetParam().platform);
  WriteSettings(GetParam().store);
  OpenScene("MainScene");
  EXPECT_EQ(engine::GameObject::Find(GetParam().dropped), nullptr);
  engine::GameObject* kept = engine::GameObject::Find(GetParam().kept);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(Menu()->contentRect(), kept->transform());
  // The scroll view must be pointed at the kept strip as well; otherwise a drag would act on a
  // strip that is gone.
  EXPECT_EQ(Menu()->scrollRect()->content.get(), kept->transform());

  TapUI(StripButton("bread"));
  ASSERT_TRUE(RunUntil([this] { return ActiveScene() == "Activity"; }));
  EXPECT_EQ(Util::QBListDataManager::contentsName, "bread");
}

// Only Android with the Google store keeps Content_aos. Amazon on Android gets Content_ios, and on
// the other two platforms the "Google" setting changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Builds, MainSceneKept,
    ::testing::Values(KeptCase{engine::RuntimePlatform::Android, "Google", "Content_aos", "Content_ios"},
                      KeptCase{engine::RuntimePlatform::Android, "Amazon", "Content_ios", "Content_aos"},
                      KeptCase{engine::RuntimePlatform::IPhonePlayer, "Google", "Content_ios", "Content_aos"},
                      KeptCase{engine::RuntimePlatform::LinuxPlayer, "Google", "Content_ios", "Content_aos"}));

TEST_F(MainSceneTest, VideoButtonOpensTheVideoZone) {
  OpenScene("MainScene");
  // Unlike the bread button, this one leads to a scene of its own and not to "Activity". The scene
  // change takes some frames, hence the wait.
  TapUI(StripButton("video"));
  EXPECT_TRUE(RunUntil([this] { return ActiveScene() == "VideoZone"; }));
}

// The sound book's store page by device language, behind the gate.
struct StoreCase {
  // The language picks the store and adult says whether the gate is answered correctly. The type
  // is the value expected in the analytics event, which is sent even when no page opens.
  const char* language;
  bool adult;
  const char* type;
  const char* url;  // nullptr: nothing is opened
};

class MainSceneSoundBook : public MainSceneTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(MainSceneSoundBook, TheGateStandsBeforeTheStorePage) {
  engine::Application::SetSystemLanguageCode(GetParam().language);
  OpenScene("MainScene");
  TapUI(StripButton("soundbook"));
  StepFrames(1);
  auto popups = Util::QBPopupManager::Popups();
  ASSERT_EQ(popups.size(), 1u);
  auto* gate = dynamic_cast<Account::KidsLockPopup*>(popups[0]);
  ASSERT_NE(gate, nullptr);
  EXPECT_TRUE(fakes.urls->opened().empty()) << "nothing opens before the gate answers";
  if (GetParam().adult) {
    for (int d : gate->answer()) gate->OnNumber(d);
  } else {
    // Picks a digit that is certainly wrong: 2 if the answer starts with 1, otherwise 1. One wrong
    // digit is enough to fail the gate.
    gate->OnNumber(gate->answer()[0] == 1 ? 2 : 1);
  }
  StepFrames(1);

  int storeEvents = 0;
  for (const auto& e : fakes.analytics->events)
    if (e.name == "store_tap_kidslock") {
      ++storeEvents;
      ASSERT_EQ(e.params.size(), 1u);
      EXPECT_EQ(e.params[0].first, "type");
      EXPECT_EQ(e.params[0].second, GetParam().type);
    }
  // The tap on the button counts once whatever the answer is, and passing the gate adds a second
  // event of the same type. A child's attempt therefore leaves exactly one.
  EXPECT_EQ(storeEvents, GetParam().adult ? 2 : 1);
  if (GetParam().url)
    EXPECT_EQ(fakes.urls->opened(), std::vector<std::string>{GetParam().url});
  else
    EXPECT_TRUE(fakes.urls->opened().empty());
  EXPECT_EQ(ActiveScene(), "MainScene");
}

// Korean and English lead to different stores. The last case repeats the Korean one with a wrong
// answer, so the gate is the only difference between an opened page and none.
INSTANTIATE_TEST_SUITE_P(
    Devices, MainSceneSoundBook,
    ::testing::Values(
        StoreCase{"ko", true, "mirrabelstore_ko", "https://store.example/book?utm_source=a&utm_medium=b&utm_campaign=c"},
        StoreCase{"en", true, "amazon", "https://market.example/book?channel=a"},
        StoreCase{"ko", false, "mirrabelstore_ko", nullptr}));

TEST_F(MainSceneTest, InfoButtonOpensTheInfoPopupOnlyForAnAdult) {
  OpenScene("MainScene");
  TapUI(engine::GameObject::Find("btn_info"));
  StepFrames(1);
  // at(0) throws when no popup is open, which fails the test here instead of reading past the end.
  auto* gate = dynamic_cast<Account::KidsLockPopup*>(Util::QBPopupManager::Popups().at(0));
  ASSERT_NE(gate, nullptr);
  gate->OnNumber(gate->answer()[0] == 1 ? 2 : 1);
  StepFrames(1);
  EXPECT_TRUE(Util::QBPopupManager::Popups().empty()) << "a failed gate leaves the menu as it was";

  TapUI(engine::GameObject::Find("btn_info"));
  StepFrames(1);
  gate = dynamic_cast<Account::KidsLockPopup*>(Util::QBPopupManager::Popups().at(0));
  ASSERT_NE(gate, nullptr);
  // The second tap opens a new gate with its own answer, so the digits are read from the newly
  // fetched popup and not from the one that has closed.
  for (int d : gate->answer()) gate->OnNumber(d);
  StepFrames(1);
  auto popups = Util::QBPopupManager::Popups();
  // Exactly one popup means that the gate has closed and has not stayed underneath the info popup.
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0]->gameObject()->name(), "PopupLoginInfo_landscape");
  EXPECT_TRUE(QBBaseFramework::isTouchBen) << "the info popup keeps the menu's touches off";
  int infoTaps = 0;
  for (const auto& e : fakes.analytics->events) infoTaps += e.name == "info_tap";
  // Both taps count, including the one whose gate failed, so the event records the tap and not the
  // opened popup.
  EXPECT_EQ(infoTaps, 2);
}

}  // namespace
}  // namespace Quorbel::Dev
