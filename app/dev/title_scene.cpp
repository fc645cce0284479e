/*
 * Runs the start of the app in two stages. Awake puts up the cover, starts the music and stores
 * the raised start count; Start then brings up the account module, plays the voice and launches
 * CorInitProject, which waits for the patch and ends by showing the permission notice. The patch
 * is either QBPatcherModule's own or one set through SetPatchRoutine, held in a function-local
 * static shared by the whole class.
 */
#include "app/dev/title_scene.h"

#include "app/util/patcher/qb_patcher_module.h"
#include "app/util/qb_application.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_permission_notice.h"
#include "app/util/qb_resource_loader.h"
#include "app/util/qb_sound_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/player_prefs.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/image.h"

namespace Quorbel::Dev {
namespace {

// The static is built on the first call, so the function can be used during static initialisation
// whatever the order of the files.
std::function<engine::Routine()>& PatchRoutine() {
  static std::function<engine::Routine()> patch;
  return patch;
}

const bool registered [[maybe_unused]] = engine::ClassState::Register([] { PatchRoutine() = nullptr; });

}  // namespace

void TitleScene::SetPatchRoutine(std::function<engine::Routine()> patch) { PatchRoutine() = std::move(patch); }

void TitleScene::Awake() {
  if (engine::GameObject* title = engine::GameObject::Find("title")) {
    if (auto* image = title->GetComponent<engine::ui::Image>()) {
      image->sprite = Util::QBResourceLoader::Load<engine::Sprite>(kCoverPath);
      image->SetNativeSize();
    }
  } else {
    engine::Log::Error("TitleScene: no object \"title\" for the cover");
  }
  if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance())
    sound->PlayBGM(Util::QBListDataManager::GetResourceCommonBasePath("sounds") + "bgm_main");
  // A missing key counts as 0, so the first start stores and logs 1.
  const int opened = engine::PlayerPrefs::GetInt(kAppOpenCountKey, 0) + 1;
  engine::PlayerPrefs::SetInt(kAppOpenCountKey, opened);
  engine::PlayerPrefs::Save();
  engine::Log::Info("title: app start " + std::to_string(opened));
}

void TitleScene::Start() {
  if (Util::QBApplication* app = Util::QBApplication::Instance()) app->InitSDK();
  if (auto voice = Util::QBResourceLoader::Load<engine::AudioClip>(kVoicePath))
    if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance()) sound->PlaySound(voice, 1.0f);
  StartRoutine(CorInitProject(), "CorInitProject");
}

engine::Routine TitleScene::CorInitProject() {
  const double started = engine::Time::timeAsDouble();
  // An empty std::function tests false and selects the real patch; calling one would throw.
  if (PatchRoutine())
    co_await PatchRoutine()();
  else
    co_await Util::Patcher::QBPatcherModule::QBPatchInit();
  // A patch of 2 s waits 3 s more, 5 s in total, while one of 3 s or longer goes straight on.
  const double took = engine::Time::timeAsDouble() - started;
  engine::Log::Info("title: patch done in " + std::to_string(took) + " s");
  // A quick patch is followed by the whole minimum, not by what is left of it.
  if (took < kMinimumPatchSeconds) co_await engine::Seconds(kMinimumPatchSeconds);
  engine::Log::Info("title: done");
  Util::ShowPermissionNotice();
}

}  // namespace Quorbel::Dev
