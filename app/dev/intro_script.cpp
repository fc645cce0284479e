#include "app/dev/intro_script.h"

#include "app/util/policy_popup.h"
#include "app/util/qb_resource_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/data/field_reader.h"
#include "engine/data/player_prefs.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/sprite.h"
#include "engine/video/video_clip.h"
#include "engine/video/video_player.h"

namespace Quorbel::Dev {

// The menu's blue, which the camera takes once the clip has ended.
constexpr engine::Color kAfterVideoColour{0.48f, 0.87f, 1.0f, 1.0f};

void IntroScript::Deserialize(engine::FieldReader& in) {
  in.Read("skipIntro", skipIntro);
  in.Read("nextSceneName", nextSceneName);
}

void IntroScript::Awake() { videoPlayer = gameObject()->GetComponent<engine::VideoPlayer>(); }

bool IntroScript::CheckScreenOrientation() { return engine::Screen::width() > engine::Screen::height(); }

std::string IntroScript::VideoPath(bool landscape) {
  return std::string(Video_root) + (landscape ? landscape_folder : portrait_folder) + introName;
}

void IntroScript::GoNextSceneImmediately() { engine::SceneManager::LoadScene(nextSceneName); }

void IntroScript::Start() {
  if (skipIntro) {
    GoNextSceneImmediately();
    return;
  }
  isLandscape = CheckScreenOrientation();
  const std::string path = VideoPath(isLandscape);
  introClip = Util::QBResourceLoader::Load<engine::VideoClip>(path);
  if (!introClip || !videoPlayer) {
    engine::Log::Error("인트로 파일 경로가 존재하지 않습니다. : " + path);
    GoNextSceneImmediately();
    return;
  }
  sceneAsync = engine::SceneManager::LoadSceneAsync(nextSceneName);
  sceneAsync->allowSceneActivation = false;
  videoPlayer->clip = introClip;
  engine::Log::Info("intro: playing " + path);
  StartRoutine(PlayVideo(), "PlayVideo");
}

engine::Routine IntroScript::PlayVideo() {
  engine::VideoPlayer* player = videoPlayer.get();
  co_await engine::NextFrame();
  player->Prepare();
  co_await engine::Until([player] { return player->isPrepared() || !player->error().empty(); });
  if (player->isPrepared()) {
    player->Play();
    // On a screen of another shape the camera shows around the clip: it takes
    // the clip's own sky, so the edge does not show (the clip's colours come
    // back from video coding a shade off the camera's). A browser shows black
    // until its first picture is decoded: the sky comes from the first picture
    // that is not.
    bool skyTaken = false;
    auto takeSky = [player, &skyTaken] {
      engine::Camera* camera = engine::Camera::main();
      if (skyTaken || !camera || !player->frame() || player->frame()->image().Empty()) return;
      const engine::Rgba8 sky = player->frame()->image().Pixel(player->frame()->width() / 2, 1);
      if (sky == engine::Rgba8{0, 0, 0, 255}) return;
      camera->backgroundColor = sky.ToColor();
      skyTaken = true;
    };
    takeSky();
    co_await engine::While([player, &takeSky] {
      takeSky();
      return player->isPlaying();
    });
  }
  // A clip that cannot be played was logged by the player; start-up goes on.
  if (engine::Camera* camera = engine::Camera::main()) camera->backgroundColor = kAfterVideoColour;
  player->Stop();
  engine::Log::Info("intro: video done");

  if (engine::PlayerPrefs::GetInt(kPolicyAgreeKey, 0) == 0) {
    engine::Log::Info("intro: asking for the policy consent");
    if (Util::PolicyPopup::Open([this](bool) { isWaitPolicyAgree = false; })) {
      co_await engine::While([this] { return isWaitPolicyAgree; });
      engine::Log::Info("intro: consent given");
    } else {
      // Without its template the popup cannot ask; a start that never ends would be worse.
      engine::Log::Error("intro: the consent popup cannot be shown, going on");
    }
  }
  co_await CorSceneSwitch();
}

engine::Routine IntroScript::CorSceneSwitch() {
  std::shared_ptr<engine::AsyncOperation> load = sceneAsync;
  auto ready = [load] { return load->progress() >= 0.9f; };
  if (!ready()) co_await engine::Until(ready);
  load->allowSceneActivation = true;
}

}  // namespace Quorbel::Dev
