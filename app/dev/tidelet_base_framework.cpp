/*
 * Carries a play-through from loading to its end. Start loads resources, starts the music and
 * calls InitGame, which launches CorGameLifeCycle as a routine. That routine awaits the
 * overridable steps in turn and calls ShowEnding around a fixed pause. endingObj records the view
 * between the show and hide calls.
 */
#include "app/dev/tidelet_base_framework.h"

#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "app/util/qb_sound_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/data/template.h"
#include "engine/render/scene/camera.h"
#include "engine/ui/canvas.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;
using Util::QBResourceLoader;
using Util::QBSoundManager;

void TideletBaseFramework::Deserialize(engine::FieldReader& in) {
  QBBaseFramework::Deserialize(in);
  in.Read("nIncludeContentsCount", nIncludeContentsCount);
}

void TideletBaseFramework::RegisterComponent() {
  engine::ComponentRegistry::Add<TideletBaseFramework>("TideletBaseFramework");
}

void TideletBaseFramework::Start() {
  // Resources are loaded before InitGame, so the first play-through can rely on them.
  LoadResoures(nSceneIndex);
  QBSoundManager::Instance()->PlayBGM(QBListDataManager::GetResourceContentsPath("sounds") + "bgm");
  InitGame();
}

void TideletBaseFramework::LoadResoures(int index) {}

void TideletBaseFramework::InitGame() { StartRoutine(CorGameLifeCycle(), "CorGameLifeCycle"); }

engine::Routine TideletBaseFramework::CorGameFirstLogic() { co_return; }

engine::Routine TideletBaseFramework::CorGameLogic() { co_return; }

engine::Routine TideletBaseFramework::CorGameEnding() { co_return; }

engine::Routine TideletBaseFramework::CorGameLifeCycle() {
  // One wait for both pauses: each await measures from its own start.
  const engine::Seconds wait(3.0f);
  // Each step must finish before the next begins. Counted from the end of CorGameLogic, the view
  // appears after 3 seconds and goes after 6, and only then does CorGameEnding run.
  co_await CorGameFirstLogic();
  co_await CorGameLogic();
  co_await wait;
  ShowEnding(true);
  co_await wait;
  ShowEnding(false);
  co_await CorGameEnding();
}

void TideletBaseFramework::ShowEnding(bool isShow) {
  if (!isShow) {
    if (engine::GameObject* view = endingObj.get()) {
      view->SetActive(false);
      engine::Destroy(view);
    }
    // Clearing the reference makes the next show build a new view instead of reactivating the
    // destroyed one.
    endingObj.reset();
    return;
  }
  // A view that is already there is only reactivated, so its sound does not play a second time.
  if (engine::GameObject* view = endingObj.get()) {
    view->SetActive(true);
    return;
  }

  auto templ = QBResourceLoader::Load<engine::Template>(QBListDataManager::GetResourceCommonBasePath("prefabs") + "ending");
  auto clip = QBResourceLoader::Load<engine::AudioClip>(QBListDataManager::GetResourceCommonBasePath("sounds") + "ending");
  // Played before the template check, so the sound is heard even when the view cannot be built.
  if (clip) QBSoundManager::Instance()->PlaySound(clip, 1.0f);
  if (!templ) return;  // the loader named the missing path
  engine::GameObject* view = engine::Instantiate(templ);
  if (!view) return;
  // Stored before the camera look-up, so that ShowEnding(false) can still remove the view when
  // that look-up returns early.
  endingObj = view;

  engine::GameObject* uiCameraObject = engine::GameObject::Find("UICamera");
  engine::Camera* uiCamera = uiCameraObject ? uiCameraObject->GetComponent<engine::Camera>() : nullptr;
  if (!uiCamera) {
    engine::Log::Warning("[Ending] no camera on an object named UICamera: the ending view keeps its own camera");
    return;
  }
  // Passing true includes inactive children, so a canvas that starts hidden also gets the camera.
  if (auto* canvas = view->GetComponentInChildren<engine::ui::Canvas>(true)) canvas->worldCamera = uiCamera;
}

}  // namespace Quorbel::Dev
