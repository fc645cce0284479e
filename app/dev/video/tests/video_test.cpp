// The video zone and the player screen on their shipped scenes, against the
// bundled content server (its real videos): downloads icon by icon, the
// questions and popups, and the player's times, panels and stepping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/app_components.h"
#include "app/app_setup.h"
#include "app/dev/video/video_controller.h"
#include "app/dev/video/video_zon.h"
#include "app/dev/video/video_zon_icon.h"
#include "app/util/patcher/qb_contents_downloader.h"
#include "app/util/patcher/qb_patch_data_container.h"
#include "app/util/qb_list_data_manager.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/data/template.h"
#include "engine/net/reachability.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/scene/render_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/video/media_player.h"
#include "tests/app/util/patcher/patcher_test_support.h"

namespace Quorbel::Dev {
namespace {

namespace fs = std::filesystem;
using Util::Patcher::QBContentsDownloader;
using Util::Patcher::QBDLCInfo;
using Util::Patcher::QBPatchDataContainer;

// ---- tables of the pure rules -------------------------------------------------

TEST(VideoZonIconNameTest, TheNumberGivesTheIdAndTheSecondPartTheName) {
  // The id is the leading number plus 100, and the name is the part between the first and second
  // underscore: "01_sea_song" gives 101 and "sea". A first part that is no number gives id 0 but
  // keeps the name, as "x7_dance" shows; without an underscore both stay empty.
  struct Case {
    const char* objectName;
    int id;
    const char* name;
  };
  for (const Case& c : {Case{"07_dance", 107, "dance"}, Case{"03_dance", 103, "dance"}, Case{"10_bubbles", 110, "bubbles"},
                        Case{"01_sea_song", 101, "sea"}, Case{"dance", 0, ""}, Case{"x7_dance", 0, "dance"},
                        Case{"_dance", 0, "dance"}}) {
    EXPECT_EQ(VideoZonIcon::IdOfName(c.objectName), c.id) << c.objectName;
    EXPECT_EQ(VideoZonIcon::VideoNameOf(c.objectName), c.name) << c.objectName;
  }
}

TEST(VideoTimeTextTest, WholeMinutesAndSecondsWithTwoDigits) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Seconds are cut, not rounded, so 59.99 stays at "00:59". Minutes are not folded into hours and
  // may take three digits: 6000 s is "100:00". Negative and NaN times read as zero.
  for (const Case& c : {Case{75.5, "01:15"}, Case{9.2, "00:09"}, Case{0, "00:00"}, Case{59.99, "00:59"},
                        Case{60, "01:00"}, Case{3599.9, "59:59"}, Case{6000, "100:00"}, Case{-3, "00:00"},
                        Case{std::numeric_limits<double>::quiet_NaN(), "00:00"}})
    EXPECT_EQ(VideoController::TimeText(c.seconds), c.text) << c.seconds;
}

TEST(VideoSteppingTest, StepsWrapOverTheTenIds) {
  struct Case {
    int id, jump, next;
  };
  // The ids run from 101 to 110: 110 + 1 leaves the range and gives 101, and 101 - 1 gives 110.
  for (const Case& c : {Case{110, 1, 101}, Case{101, -1, 110}, Case{105, 1, 106}, Case{105, -1, 104},
                        Case{109, 1, 110}, Case{102, -1, 101}})
    EXPECT_EQ(VideoController::SteppedVideoId(c.id, c.jump), c.next) << c.id << " " << c.jump;
}

// ---- the scenes -------------------------------------------------------------------

class VideoSceneTest : public Util::Patcher::testing::PatcherTest {
 protected:
  // Component types are registered before a test loads a scene, since the scenes are built from
  // them. The text table holds the few messages that the popups are compared with.
  void SetUp() override {
    PatcherTest::SetUp();
    engine::SceneManager::Reset();
    engine::Resources::SetRoots(DefaultAssetRoots());
    engine::InstallDataLoaders();
    engine::RegisterRenderComponents();
    engine::RegisterAudioComponents();
    engine::ui::RegisterUIComponents();
    engine::RegisterAnimComponents();
    engine::RegisterPhysicsComponents();
    RegisterAppComponents();
    engine::AudioSystem::Install(engine(), true);
    engine::ui::UI::Install(engine());
    engine::Animation::Install(engine());
    ASSERT_TRUE(engine::Localization::LoadText(
        R"({"network_not_connected": {"en": "No network."}, "3gdownload_alert": {"en": "Use mobile data?"},
            "external_storage_exceed_for_download": {"en": "No room."}, "alert_button_ok": {"en": "OK"}})",
        "video test table"));
    engine::Localization::SetLanguage("en");
    // Tests start as if on a local network, so the mobile data question stays away unless a test
    // asks for it.
    engine::SetReachabilityOverride(engine::Reachability::ReachableViaLocalAreaNetwork);
    dlc = harness.dataDir() / "my_app_data" / "dlc";
  }
  void TearDown() override {
    // The override is set through a free function and not held by the fixture, so it is cleared
    // here for the tests that follow.
    engine::SetReachabilityOverride(std::nullopt);
    PatcherTest::TearDown();
  }

  /// The patch's list: the server's ten English videos.
  void ListServerVideos() {
    std::vector<QBDLCInfo> list;
    // Every entry shares one version and one nominal size; the id alone tells the addresses apart,
    // so 103 points to "/cdn/videos/en/103.mp4".
    for (int id = 101; id <= 110; ++id)
      list.push_back({id, 500000, "EN", "v2", server->base() + "/cdn/videos/en/" + std::to_string(id) + ".mp4"});
    QBPatchDataContainer::lstDLCInfo = list;
  }

  // Steps three frames after the load before checking the active scene. A failed assertion here
  // leaves this helper, not the calling test.
  void Open(const std::string& scene) {
    engine::SceneManager::LoadScene(scene);
    StepFrames(3);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, scene);
  }

  /// Steps frames (polling requests) until `done` or 20 s of wall time.
  template <class F>
  bool StepUntil(F done) {
    // The limit is in wall time, not game time, because the downloads are real requests to a
    // running server.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      StepFrames(1);
      engine::WebRequestSystem::Instance().WaitAndPoll(1);
    }
    return true;
  }

  // Gives the icons in child order, which is the order of their numbers. A child without the
  // component yields a null entry, so Ready tests for null; a scene without the group yields an
  // empty list.
  std::vector<VideoZonIcon*> Icons() {
    std::vector<VideoZonIcon*> icons;
    engine::GameObject* group = engine::GameObject::Find(VideoZon::kIconGroupName);
    for (int i = 0; group && i < group->transform()->childCount(); ++i)
      icons.push_back(group->transform()->GetChild(i)->gameObject()->GetComponent<VideoZonIcon>());
    return icons;
  }
  int Ready() {
    int n = 0;
    for (VideoZonIcon* icon : Icons()) n += icon && icon->isAvaild;
    return n;
  }
  bool ZoneDone() {
    auto* zone = engine::GameObject::Find("VideoZone");
    return zone && engine::SceneManager::GetActiveScene().name == "VideoZone" && Ready() == 10;
  }
  // Counts log lines over the whole test so far. A total that is still 10 after a second visit
  // therefore means that nothing new was fetched.
  int Fetches() {
    int n = 0;
    for (const std::string& line : log().Lines()) n += line.find("contents downloader: fetching") != std::string::npos;
    return n;
  }

  fs::path dlc;
};

TEST_F(VideoSceneTest, TheZoneDownloadsEveryIconInTurnAndASecondVisitNothing) {
  // The server, the online state and the list must be in place before the zone opens, because the
  // first icon starts its download as the scene comes up.
  StartServer();
  SetOnline(true);
  ListServerVideos();
  Open("VideoZone");
  std::vector<VideoZonIcon*> icons = Icons();
  ASSERT_EQ(icons.size(), 10u);
  // Index 6 is the seventh icon, so its id is 107.
  EXPECT_EQ(icons[6]->nVideoID, 107);
  // The first icon is on its way: grey with its bar; the later ones wait grey.
  ASSERT_TRUE(icons[0]->downloadProgressBar);
  EXPECT_TRUE(icons[0]->downloadProgressBar->gameObject()->activeSelf());
  EXPECT_FALSE(icons[0]->isAvaild);
  EXPECT_FALSE(icons[9]->downloadProgressBar->gameObject()->activeSelf());
  ASSERT_TRUE(StepUntil([&] { return Ready() == 10; }));
  for (int id = 101; id <= 110; ++id) {
    // The size check tells a real video from an empty file or a short error page.
    EXPECT_GT(fs::file_size(dlc / (std::to_string(id) + "_EN.mp4")), 100000u) << id;
    // Next to the video lies a small file whose name carries the listed version, here "v2".
    EXPECT_TRUE(fs::exists(dlc / (std::to_string(id) + "_EN_v2_.bin"))) << id;
  }
  for (VideoZonIcon* icon : Icons()) EXPECT_FALSE(icon->downloadProgressBar->gameObject()->activeSelf());
  EXPECT_TRUE(fakes.dialogs->alerts().empty());
  EXPECT_EQ(Fetches(), 10);

  // Going through another scene makes the zone load anew, with fresh icons that must find the
  // stored files by themselves.
  Open("MainScene");
  Open("VideoZone");
  ASSERT_TRUE(StepUntil([&] { return Ready() == 10; }));
  EXPECT_EQ(Fetches(), 10) << "the second visit fetched again";
}

TEST_F(VideoSceneTest, NoNetworkSaysSoAndStopsAFailedRequestDoesNot) {
  struct Case {
    const char* name;
    bool online;
    const char* fault;
    int ready;
    std::vector<std::string> popups;
  };
  // Offline, one icon becomes ready, one popup appears and the run stops there. With the server
  // answering 500, all ten become ready without a popup, although no video was stored.
  for (const Case& c : {Case{"offline", false, "", 1, {"No network."}}, Case{"serverError", true, "status:500", 10, {}}}) {
    SCOPED_TRACE(c.name);
    // Alerts pile up over both cases, so each case compares just those added after this count.
    const size_t before = fakes.dialogs->alerts().size();
    // The fault is given as a path and an answer, "/cdn/videos=status:500", and so touches the
    // video addresses. An empty fault starts the server with no such rule.
    StartServer(Util::Patcher::testing::kFixtures, *c.fault ? std::vector<std::string>{std::string("/cdn/videos=") + c.fault}
                                                           : std::vector<std::string>{});
    SetOnline(c.online);
    ListServerVideos();
    Open("VideoZone");
    // The loop is bounded by frames and does not fail by itself; the check of Ready after it
    // decides.
    for (int i = 0; i < 600 && Ready() < c.ready; ++i) {
      StepFrames(1);
      engine::WebRequestSystem::Instance().WaitAndPoll(1);
    }
    // Thirty more frames give an unwanted extra icon or popup the time to show up before the
    // counts are compared.
    StepFrames(30);
    EXPECT_EQ(Ready(), c.ready);
    std::vector<std::string> shown;
    for (size_t i = before; i < fakes.dialogs->alerts().size(); ++i) shown.push_back(fakes.dialogs->alerts()[i].message);
    EXPECT_EQ(shown, c.popups);
    EXPECT_FALSE(fs::exists(dlc / "101_EN.mp4"));
    // The server is stopped and the zone left before the next case starts its own server and opens
    // the zone again.
    server->Stop();
    Open("MainScene");
  }
}

TEST_F(VideoSceneTest, OnMobileDataTheZoneAsksOnceBeforeTheFirstDownload) {
  StartServer();
  SetOnline(true);
  ListServerVideos();
  // Replaces the local network set in SetUp, and must come before the zone opens.
  engine::SetReachabilityOverride(engine::Reachability::ReachableViaCarrierDataNetwork);
  Open("VideoZone");
  StepFrames(30);
  ASSERT_EQ(fakes.dialogs->alerts().size(), 1u);
  EXPECT_EQ(fakes.dialogs->alerts()[0].message, "Use mobile data?");
  // Until the question is answered nothing is fetched and no icon is ready.
  EXPECT_EQ(Fetches(), 0);
  EXPECT_EQ(Ready(), 0);
  // Presses the first button of the popup, after which the downloads go ahead.
  ASSERT_TRUE(fakes.dialogs->Press(0));
  ASSERT_TRUE(StepUntil([&] { return Ready() == 10; }));
  // One answer covers all ten videos: the count of alerts is still one when the last is done.
  EXPECT_EQ(fakes.dialogs->alerts().size(), 1u);
  EXPECT_EQ(Fetches(), 10);
  // With every video current there is nothing to ask about.
  Open("MainScene");
  Open("VideoZone");
  ASSERT_TRUE(StepUntil([&] { return Ready() == 10; }));
  EXPECT_EQ(fakes.dialogs->alerts().size(), 1u);
}

class PlayerTest : public VideoSceneTest {
 protected:
  // Puts a server video where the player looks for it, under the name VideoFilePath builds: 103
  // becomes "103_EN.mp4". No version file is needed, as the player checks for the video alone.
  void Store(int id) {
    fs::create_directories(dlc);
    fs::copy_file(fs::path(TIDELET_CONTENT_SERVER_FILES) / "cdn/videos/en" / (std::to_string(id) + ".mp4"),
                  dlc / (std::to_string(id) + "_EN.mp4"), fs::copy_options::overwrite_existing);
  }
  VideoController* Controller() {
    engine::GameObject* object = engine::GameObject::Find("VideoPlayer");
    return object ? object->GetComponent<VideoController>() : nullptr;
  }
  // A missing object or text gives "?", so the comparison fails with a readable value instead of a
  // null access.
  std::string TextOf(const char* name) {
    engine::GameObject* object = engine::GameObject::Find(name);
    auto* text = object ? object->GetComponent<engine::ui::Text>() : nullptr;
    return text ? text->text() : "?";
  }
  // The panel must exist and carry a CanvasGroup; neither is checked here.
  float Alpha(const char* panel) {
    return engine::GameObject::Find(panel)->GetComponent<engine::ui::CanvasGroup>()->alpha;
  }
  float LocalY(const char* panel) { return engine::GameObject::Find(panel)->transform()->localPosition().y; }
};

TEST_F(PlayerTest, AMissingFileGoesStraightBackToTheZone) {
  // No video was stored, so the controller asks for the zone while it wakes. The request is read
  // from the log because Open expects VideoScene still to be active after its three frames.
  Util::QBListDataManager::SetContentsIndex(104);
  Open("VideoScene");
  EXPECT_TRUE(log().Contains("scene load requested: VideoZone"));
}

TEST_F(PlayerTest, ItPlaysShowsTheTimesAndKeepsTheScreenAwake) {
  Store(103);
  Util::QBListDataManager::SetContentsIndex(103);
  Open("VideoScene");
  ASSERT_NE(Controller(), nullptr);
  EXPECT_EQ(VideoController::nPlayVideoIndex, 103);
  EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::kNeverSleep);
  // The video lasts about 6 s. After 2.1 s the cut time reads "00:02", with a margin for the few
  // frames Open has already played.
  AdvanceSeconds(2.1);
  EXPECT_EQ(TextOf("DurationTime"), "00:06");
  EXPECT_EQ(TextOf("CurrentTime"), "00:02");
  EXPECT_TRUE(Controller()->isPlay);
  EXPECT_FALSE(Controller()->playBtn->activeSelf());
  EXPECT_TRUE(Controller()->pauseBtn->activeSelf());
  Controller()->ChangePlayState();
  AdvanceSeconds(2);
  EXPECT_EQ(TextOf("CurrentTime"), "00:02") << "paused, the time stands";
  EXPECT_TRUE(Controller()->playBtn->activeSelf());
  EXPECT_FALSE(Controller()->pauseBtn->activeSelf());
  Controller()->ChangePlayState();
  // Seeking to 5 s leaves about one second to play, so the 1.5 s below run past the end.
  Controller()->mediaPlayer->SeekTo(5000);
  StepFrames(2);
  EXPECT_EQ(TextOf("CurrentTime"), "00:05");
  AdvanceSeconds(1.5);
  EXPECT_TRUE(log().Contains("scene load requested: VideoZone")) << "the end goes back to the zone";
  // The scene change takes some frames; when the player goes away, OnDisable gives the sleep
  // timeout back to the system.
  StepFrames(90);
  EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::kSystemSetting);
}

TEST_F(PlayerTest, ThePanelsComeInAndFadeOutThreeSecondsAfterTheLastPress) {
  Store(110);
  // Video 101 is stored too, because the step at the end opens it; without the file the controller
  // would return to the zone and log no playing line.
  Store(101);
  Util::QBListDataManager::SetContentsIndex(110);
  Open("VideoScene");
  // Long enough for the panels to finish sliding and fading in.
  AdvanceSeconds(0.8);
  EXPECT_FLOAT_EQ(LocalY("ControllPanel"), VideoController::kPanelShownY);
  EXPECT_FLOAT_EQ(Alpha("ControllPanel"), 1.0f);
  // Covers the rest of the hold and the fade that follows it.
  AdvanceSeconds(3.5);
  EXPECT_FLOAT_EQ(LocalY("ControllPanel"), VideoController::kPanelHiddenY);
  EXPECT_FLOAT_EQ(Alpha("SliderPanel"), 0.0f);
  // The place of the tap does not matter to the panels: any press that begins starts them again.
  harness.Tap(780, 360);
  AdvanceSeconds(0.8);
  EXPECT_FLOAT_EQ(LocalY("ControllPanel"), VideoController::kPanelShownY);
  EXPECT_FLOAT_EQ(Alpha("ControllPanel"), 1.0f);
  // Stepping on from the last video wraps to the first.
  Controller()->JumpVideo(1);
  EXPECT_EQ(VideoController::nPlayVideoIndex, 101);
  // Stepping changes the player's own index and leaves the selection made in the zone as it was.
  EXPECT_EQ(Util::QBListDataManager::nContentsIndex(), 110);
  EXPECT_TRUE(log().Contains("VideoController: playing 101"));
}

}  // namespace
}  // namespace Quorbel::Dev
