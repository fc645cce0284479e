/*
 * Runs the scene flow from one long-lived object: the static Loading functions record what was
 * chosen, stop the music where needed and hand over to CorLoadingScene(). That routine raises
 * _isLoading and the touch ban, shows the loading screen, loads with activation held back and then
 * lets the new scene in; the scene-loaded listener hides the screen. _isLoading also drops further
 * load requests and mutes the back key, which a second routine polls each frame. A third routine
 * frees unused resources. QBSceneLinkButton leads into the same functions from a click.
 */
#include "app/dev/qb_scene_controller.h"

#include "app/dev/custom_text_underline.h"
#include "app/dev/edge_safe_fit.h"
#include "app/dev/qb_activity_loader.h"
#include "app/dev/qb_base_framework.h"
#include "app/dev/screen_size.h"
#include "app/dev/ui_activity_base.h"
#include "app/dev/ui_camera_color_detector.h"
#include "app/dev/ui_common.h"
#include "app/dev/ui_custom_button.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_native_popup_controller.h"
#include "app/util/qb_popup_manager.h"
#include "app/util/qb_resource_loader.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/data/localization.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/input/input.h"
#include "engine/platform/dialog_service.h"
#include "engine/render/scene/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;
using Util::QBSoundManager;

const bool QBSceneController::registered = engine::ClassState::Register([] { _isLoading = false; });

namespace {

// These are used both to load and to compare with the active scene's name, so they must match the
// scene names exactly.
constexpr const char* kMainScene = "MainScene";
constexpr const char* kActivityScene = "Activity";
constexpr const char* kVideoZoneScene = "VideoZone";
constexpr const char* kVideoScene = "VideoScene";
constexpr const char* kMoreAppsScene = "MoreAppsScene";

void StopMusic() {
  if (QBSoundManager* sound = QBSoundManager::Instance()) sound->StopBGM();
}

void StopEverySound() {
  if (QBSoundManager* sound = QBSoundManager::Instance()) {
    sound->StopBGM();
    sound->StopAllSound();
  }
}

}  // namespace

void QBSceneController::Awake() {
  SceneSingleton::Awake();
  StartRoutine(CorBackBtnUpdate(), "CorBackBtnUpdate");
  StartRoutine(CorReleaseMemoryUnused(), "CorReleaseMemoryUnused");
  // A loading screen that is already set is kept. If the template cannot be loaded, loadingObj
  // stays empty and loads run without a screen.
  if (!loadingObj) {
    const std::string path = QBListDataManager::GetResourceCommonBasePath("prefabs") + "LoadingCanvas";
    if (auto templ = Util::QBResourceLoader::Load<engine::Template>(path)) {
      loadingObj = engine::Instantiate(templ, transform());
      if (loadingObj) loadingObj->SetActive(false);
    }
  }
  // The flag limits this to loads started by CorLoadingScene(); other scene loads leave the screen
  // alone.
  sceneLoadedListener_ = engine::SceneManager::AddSceneLoadedListener([self = engine::Ref(this)](const engine::Scene&) {
    if (self && self->hideOnSceneLoaded_) self->HideLoadingScreen();
  });
}

void QBSceneController::OnDestroy() {
  // 0 means no listener was added.
  if (sceneLoadedListener_) engine::SceneManager::RemoveSceneLoadedListener(sceneLoadedListener_);
  sceneLoadedListener_ = 0;
  // A load ends with its routine: a controller made later must be free to load.
  if (_isLoading) {
    _isLoading = false;
    QBBaseFramework::isTouchBen = false;
  }
}

void QBSceneController::LoadingScene(const std::string& sceneName) {
  if (_isLoading) return;
  if (QBSceneController* controller = Instance())
    controller->StartRoutine(controller->CorLoadingScene(sceneName), "CorLoadingScene");
}

void QBSceneController::LoadingGameScene(const std::string& contentsName) {
  // Recorded before the load starts, so the activity scene can read the chosen content when it
  // starts.
  QBListDataManager::activityName = "games";
  QBListDataManager::contentsName = contentsName;
  StopMusic();
  LoadingScene(kActivityScene);
}

void QBSceneController::LoadingVideoScene(int index) {
  QBListDataManager::activityName = "video";
  QBListDataManager::SetContentsIndex(index);
  StopMusic();
  LoadingScene(kVideoScene);
}

void QBSceneController::LoadingVideoZoneScene() {
  StopMusic();
  LoadingScene(kVideoZoneScene);
}

void QBSceneController::LoadingMainScene() {
  QBListDataManager::activityName = "mainscene";
  LoadingScene(kMainScene);
}

void QBSceneController::OnBack() {
  const std::string scene = engine::SceneManager::GetActiveScene().name;
  if (scene == kMoreAppsScene) {
    LoadingMainScene();
  } else if (scene == kVideoScene) {
    StopEverySound();
    LoadingVideoZoneScene();
  } else {
    // Needed here because LoadingMainScene() stops no sound itself.
    StopEverySound();
    LoadingMainScene();
  }
}

engine::Routine QBSceneController::CorLoadingScene(std::string sceneName) {
  // Raised together and lowered together at the end; OnDestroy() lowers both if the controller
  // goes while a load is under way.
  _isLoading = true;
  QBBaseFramework::isTouchBen = true;

  // The camera belongs to the current scene while the loading screen outlives it, so it is looked
  // up anew for each load. A scene without a "UICamera" object loads with no loading screen.
  if (engine::GameObject* uiCamera = engine::GameObject::Find("UICamera"); uiCamera && loadingObj) {
    if (auto* canvas = loadingObj->GetComponent<engine::ui::Canvas>())
      canvas->worldCamera = uiCamera->GetComponent<engine::Camera>();
    loadingObj->SetActive(true);
  }

  float elapsed = 0;
  std::shared_ptr<engine::AsyncOperation> op = engine::SceneManager::LoadSceneAsync(sceneName);
  // Keeps the new scene from replacing the old one until the minimum wait below is over; the loop
  // takes a progress of 0.9 as loaded.
  op->allowSceneActivation = false;
  // A scene that does not exist ends its load at once (logged by the scene manager).
  while (op->progress() < 0.9f && !op->isDone()) {
    elapsed += engine::Time::deltaTime();
    co_await engine::NextFrame();
  }
  // Waits the full second, not the remainder: a load of 0.4 s takes about 1.4 s in all, while one
  // of 1.2 s gets no extra wait.
  if (elapsed <= kMinLoadingSeconds) co_await engine::Seconds(kMinLoadingSeconds);

  op->allowSceneActivation = true;
  // A load that is already over, such as one for an unknown scene, may bring no scene-loaded call,
  // so the screen is hidden here. Otherwise the listener hides it once the new scene is there.
  if (op->isDone())
    HideLoadingScreen();
  else
    hideOnSceneLoaded_ = true;
  _isLoading = false;
  QBBaseFramework::isTouchBen = false;
}

void QBSceneController::HideLoadingScreen() {
  hideOnSceneLoaded_ = false;
  if (loadingObj) loadingObj->SetActive(false);
}

bool QBSceneController::BackReleased() {
  return engine::Input::GetBackKeyUp() && !_isLoading && !engine::Dialogs::BlocksInput();
}

engine::Routine QBSceneController::CorBackBtnUpdate() {
  while (true) {
    if (!BackReleased()) {
      co_await engine::NextFrame();
      continue;
    }
    const std::string scene = engine::SceneManager::GetActiveScene().name;
    const bool closedPopup = Util::QBPopupManager::RemovePopup();
    if (!closedPopup && scene == kMainScene) {
      // Lets the frame of the first release pass; otherwise the loop below would see the same
      // release again and quit on a single press.
      co_await engine::NextFrame();
      // Unscaled: a time scale of 0 must not hold the exit window open.
      const double noted = engine::Time::unscaledTimeAsDouble();
      Util::QBNativePopupController::ShowToast(engine::Localization::Get("exit_program"), false);
      // A second release 1.5 s after the first quits. After 2 s the window closes, and the next
      // release counts as a first one again.
      while (engine::Time::unscaledTimeAsDouble() - noted < kExitWindowSeconds) {
        if (BackReleased()) {
          engine::Log::Info("앱 종료");
          engine::Application::Quit();
          co_return;
        }
        co_await engine::NextFrame();
      }
      continue;
    }
    OnBack();
    // OnBack has started a load, which the next check waits out; waiting a
    // frame here keeps a load that did not start from spinning in this frame.
    co_await engine::NextFrame();
  }
}

engine::Routine QBSceneController::CorReleaseMemoryUnused() {
  const engine::Seconds period(fReleasResTimeRate);
  // The first pass runs as soon as the routine starts, and the following ones every
  // fReleasResTimeRate seconds.
  while (true) {
    if (int released = engine::Resources::UnloadUnusedAssets(); released > 0)
      engine::Log::Debug(engine::Format("released {0} unused resources", {std::to_string(released)}));
    co_await period;
  }
}

// ---- QBSceneLinkButton -------------------------------------------------------

void QBSceneLinkButton::Deserialize(engine::FieldReader& in) {
  in.Read("action", action);
  in.Read("contents", contents);
  in.Read("index", index);
  // Only warns and keeps the word as read; the fallback itself is the last branch of Open().
  if (action != "game" && action != "videozone" && action != "video" && action != "main" && action != "back")
    in.Warn("unknown action '" + action + "' (game, videozone, video, main or back); the button goes back");
}

void QBSceneLinkButton::Awake() {
  QBSceneController::Instance();
  if (auto* button = GetComponent<engine::ui::Button>()) {
    // The listener holds a Ref and tests it, so a click that arrives after this component is gone
    // does nothing.
    button->onClick.AddListener([self = engine::Ref(this)] {
      if (self) self->Open();
    });
  } else {
    engine::Log::Warning("QBSceneLinkButton on " + gameObject()->HierarchyPath() + " has no Button to listen to");
  }
}

void QBSceneLinkButton::Open() const {
  // The sound comes before the load request, so it is heard even when the request is dropped
  // because another load is running.
  if (QBSoundManager* sound = QBSoundManager::Instance())
    sound->PlaySound(QBListDataManager::GetResourceCommonBasePath("sounds") + "button", 1.0f);
  if (action == "game")
    QBSceneController::LoadingGameScene(contents);
  else if (action == "videozone")
    QBSceneController::LoadingVideoZoneScene();
  else if (action == "video")
    QBSceneController::LoadingVideoScene(index);
  else if (action == "main")
    QBSceneController::LoadingMainScene();
  else
    QBSceneController::OnBack();
}

// The strings are the names that scenes and templates use, so changing one breaks the data that
// refers to it. QBBaseInteractive is not in this list; it has its own RegisterComponent().
void RegisterSceneFlowComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Add<QBActivityLoader>("QBActivityLoader");
  ComponentRegistry::Add<UIActivityBase>("UIActivityBase");
  ComponentRegistry::Add<UICommon>("UICommon");
  ComponentRegistry::Add<UICustomButton>("UICustomButton");
  ComponentRegistry::Add<UICameraColorDetector>("UICameraColorDetector");
  ComponentRegistry::Add<CustomTextUnderline>("CustomTextUnderline");
  ComponentRegistry::Add<EdgeSafeFit>("EdgeSafeFit");
  ComponentRegistry::Add<ScreenSize>("ScreenSize");
  ComponentRegistry::Add<QBSceneLinkButton>("QBSceneLinkButton");
}

}  // namespace Quorbel::Dev
