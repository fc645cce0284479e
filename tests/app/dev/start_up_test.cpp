// The intro and the title scenes from their scene files, with the null video
// backend (a clip of four seconds) and a patch of a chosen length.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/dev/intro_script.h"
#include "app/dev/title_scene.h"
#include "app/util/policy_popup.h"
#include "app/util/qb_application.h"
#include "app/util/qb_permission_notice.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/data/component_registry.h"
#include "engine/data/player_prefs.h"
#include "engine/platform/fake/fake_device_info.h"
#include "engine/render/scene/camera.h"
#include "engine/video/null/null_video_decoder.h"
#include "engine/video/video_decoder.h"
#include "engine/video/video_player.h"
#include "tests/app/dev/scene_flow_fixture.h"
#include "tests/support/wav_file.h"

namespace Quorbel::Dev {
namespace {

// Three levels up from tests/app/dev is the project's root. The path is built from __FILE__, so it
// holds only while the sources stay where they were compiled.
const std::filesystem::path kSourceAssets = std::filesystem::path(__FILE__).parent_path() / "../../../assets";

engine::Routine Wait(double seconds) { co_await engine::Seconds(static_cast<float>(seconds)); }

class StartUpTest : public testing::SceneFlowTest {
 protected:
  void SetUp() override {
    SceneFlowTest::SetUp();
    engine::RegisterVideoComponents();
    engine::ComponentRegistry::Add<IntroScript>("IntroScript");
    engine::ComponentRegistry::Add<TitleScene>("TitleScene");
    // Two roots: the clips and music a test writes are in the first, the shipped scene files in
    // the second.
    engine::Resources::SetRoots({assets.string(), kSourceAssets.string()});
    engine::VideoBackend::SetFactory([] { return std::make_unique<engine::NullVideoDecoder>(4.0); }, "null");
    Util::QBPermissionNotice::SetMainSceneLoader([this] {
      ++menuLoads;
      menuAt = Now();
    });
    Util::QBApplication::SetAccountModuleStarter([this] { ++accountStarts; });
    engine::testing::WriteWav(assets / "_common/sounds/bgm_main.wav", 1.0);
    // WriteWav does not tell the resources about its file, unlike WriteAsset, so the refresh is
    // done here.
    engine::Resources::Refresh();
  }

  // Both folders get the same file name, so the shape of the screen shows in the folder alone. The
  // text is no real video; the null decoder supplies the four seconds.
  void WriteClip(const char* folder) { WriteAsset(std::string("Intro/Videos/") + folder + "/1560x720.mp4", "clip"); }

  // Searches the whole log since its last clear, so a test that opens the scene repeatedly has to
  // clear in between.
  bool Loaded(const std::string& scene) { return log().Contains("scene loaded: " + scene); }

  int menuLoads = 0;
  double menuAt = 0;
  int accountStarts = 0;
};

// A patch shorter than three seconds is followed by three full seconds more, a longer one by
// nothing: 2.9 gives 2.9 + 3 = 5.9, while exactly 3.0 ends at 3.0. So the slightly quicker patch
// leads to the later menu.
TEST_F(StartUpTest, ThePatchKeepsTheTitleAtLeastThreeSecondsMoreWhenItWasQuick) {
  const struct {
    double patch;
    double title;  // from the title's start to the menu
  } cases[] = {{0.0, 3.0}, {1.0, 4.0}, {2.9, 5.9}, {3.0, 3.0}, {5.0, 5.0}};
  int starts = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patch);
    const double patch = c.patch;
    TitleScene::SetPatchRoutine([patch] { return Wait(patch); });
    // The counter runs on through all the cases, so the wait looks for a rise over this value.
    const int menus = menuLoads;
    OpenScene("SplashScene");
    const double started = Now();
    ASSERT_TRUE(RunUntil([&] { return menuLoads > menus; }, 10));
    EXPECT_NEAR(menuAt - started, c.title, 2.5 / 60);  // within the frames around each wait
    ++starts;
    EXPECT_EQ(engine::PlayerPrefs::GetInt("app_open_count"), starts);
    EXPECT_EQ(accountStarts, starts);
  }
  EXPECT_EQ(Util::QBSoundManager::Instance()->GetNameBGM(), "bgm_main");
}

// RunUntil would never time out here, because its deadline is on the stopped clock; the loop ends
// after 240 frames instead. A menu count of zero shows that the notice holds the menu back.
TEST_F(StartUpTest, OnAKoreanDeviceTheTitleEndsInThePermissionNotice) {
  TitleScene::SetPatchRoutine([] { return Wait(0); });
  fakes.device->SetCountryCode("KR");
  OpenScene("SplashScene");
  // The notice stops the game clock, so frames are counted here, not seconds.
  for (int frame = 0; frame < 240 && !log().Contains("permission notice shown"); ++frame) StepFrames(1);
  EXPECT_TRUE(log().Contains("permission notice shown")) << ::testing::PrintToString(log().Lines());
  EXPECT_EQ(menuLoads, 0);
}

TEST_F(StartUpTest, TheIntroPlaysTheClipOfTheScreensShapeThenGoesOn) {
  WriteClip("Landscape");
  WriteClip("Portrait");
  engine::PlayerPrefs::SetInt("policy_agree", 1);
  // A bare scene in place of the shipped title, so that just the hand-over from the intro is
  // tested.
  RegisterScene("SplashScene", false);
  const struct {
    int width, height;
    const char* path;
  } cases[] = {{1560, 720, "Intro/Videos/Landscape/1560x720"}, {720, 1560, "Intro/Videos/Portrait/1560x720"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    log().Clear();
    engine::Screen::SetSize(c.width, c.height);
    OpenScene("Intro");
    EXPECT_TRUE(log().Contains(std::string("intro: playing ") + c.path));
    // OpenScene's three frames and these 3.8 seconds still fall short of the four-second clip; the
    // end must then come within one more second.
    AdvanceSeconds(3.8);
    EXPECT_FALSE(Loaded("SplashScene")) << "the clip always plays to its end";
    ASSERT_TRUE(RunUntil([&] { return Loaded("SplashScene"); }, 1));
    EXPECT_FALSE(log().Contains("intro: asking for the policy consent"));
  }
}

TEST_F(StartUpTest, OnTheFirstRunTheTitleWaitsForTheConsent) {
  WriteClip("Landscape");
  RegisterScene("SplashScene", false);
  OpenScene("Intro");
  AdvanceSeconds(4.2);
  ASSERT_TRUE(log().Contains("intro: asking for the policy consent"));
  ASSERT_NE(Util::PolicyPopup::Instacne.get(), nullptr);
  // Long enough to show that the title does not come by itself while the consent is open.
  AdvanceSeconds(10);
  EXPECT_FALSE(Loaded("SplashScene"));
  engine::Transform* checklist = engine::GameObject::Find("PolicyCanvas")->transform()->Find("root/checklist");
  ASSERT_NE(checklist, nullptr);
  for (const char* row : {"privacy", "terms", "terms_app"})
    TapUI(checklist->Find(std::string(row) + "/check_btn")->gameObject());
  TapUI(engine::GameObject::Find("PolicyCanvas")->transform()->Find("root/ok_btn")->gameObject());
  ASSERT_TRUE(RunUntil([&] { return Loaded("SplashScene"); }, 1));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("policy_agree"), 1);
}

TEST_F(StartUpTest, WithoutAClipTheNextSceneComesAtOnce) {
  RegisterScene("SplashScene", false);
  // Not OpenScene, which asserts that the scene it opened is still active after three frames; by
  // then the intro has already given way to SplashScene.
  engine::SceneManager::LoadScene("Intro");
  StepFrames(3);
  EXPECT_TRUE(log().Contains("인트로 파일 경로가 존재하지 않습니다. : Intro/Videos/Landscape/1560x720"));
  EXPECT_TRUE(Loaded("SplashScene"));
}

}  // namespace
}  // namespace Quorbel::Dev
