/*
 * Runs the main menu. Awake keeps one content strip, destroys the other, binds the buttons by
 * object name and puts the strip back where it was last left; Start reports the visit and sees to
 * the music. A tap goes through JumpScene, which loads a scene or, for the sound book, leads
 * through the parental gate to a store page. Scroll and touch callbacks meet in isScroll, so that
 * a drag makes a swipe sound only when the strip has scrolled during that touch.
 */
#include "app/dev/main_scene.h"

#include "app/util/eventpopup/qb_event_popup_module.h"
#include "app/util/qb_application.h"

#include <cmath>
#include <vector>

#include "app/account/membership_manager.h"
#include "app/dev/qb_scene_controller.h"
#include "app/util/android_platform.h"
#include "app/util/device_language.h"
#include "app/util/popup_type.h"
#include "app/util/qb_firebase_manager.h"
#include "app/util/qb_language_manager.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_popup_manager.h"
#include "app/util/qb_resource_loader.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/component_registry.h"
#include "engine/data/player_prefs.h"
#include "engine/data/template.h"
#include "engine/platform/platform.h"
#include "engine/platform/url_opener.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace Quorbel::Dev {

using Util::QBFirebaseManager;
using Util::QBListDataManager;
using Util::QBSoundManager;

// Static, so it outlives the scene object: the next MainScene reads in Awake what the last one
// saved while scrolling.
engine::Vector3 MainScene::scrollPos{0, 0, 0};
bool MainScene::isMainFirstEnter = true;

namespace {

// A new app run (a test) starts with the strip at its beginning.
[[maybe_unused]] const bool registered = engine::ClassState::Register([] {
  MainScene::scrollPos = {0, 0, 0};
  MainScene::isMainFirstEnter = true;
});

std::string CommonSound(const char* name) { return QBListDataManager::GetResourceCommonBasePath("sounds") + name; }

}  // namespace

MainScene::MainScene() {
  // The keys used here are the same two constants JumpSoundBook chooses from, so a new store page
  // needs a change in both places.
  const Util::QBProjectAppSettings& settings = Util::QBSettingAppInfomation::Instance();
  diSoundBookURL[kSoundBookKorea] = settings.soundBookUrl_mirrabelstore_ko;
  diSoundBookURL[kSoundBookElsewhere] = settings.soundBookUrl_amazon;
}

void MainScene::RegisterComponent() { engine::ComponentRegistry::Add<MainScene>("MainScene"); }

std::string MainScene::KeptContentSuffix() {
  const bool googlePlay = engine::Application::platform() == engine::RuntimePlatform::Android &&
                          Util::QBSettingAppInfomation::GetCurrentAndroidPlatform() == Util::AndroidPlatform::Google;
  return googlePlay ? "aos" : "ios";
}

void MainScene::Awake() {
  // Set ahead of the base's Awake, so the name is already "mainscene" while that runs.
  QBListDataManager::activityName = "mainscene";
  TideletBaseFramework::Awake();

  const std::string kept = KeptContentSuffix();
  const std::string dropped = kept == "aos" ? "ios" : "aos";
  if (engine::GameObject* other = engine::GameObject::Find(std::string(kContentPrefix).append(dropped))) engine::Destroy(other);
  engine::GameObject* content = engine::GameObject::Find(std::string(kContentPrefix).append(kept));
  if (!content) {
    engine::Log::Error(std::string("MainScene: the scene has no ") + kContentPrefix + kept);
  } else {
    BindButtons(content->transform());
  }

  if (engine::GameObject* info = engine::GameObject::Find("btn_info")) {
    if (auto* button = info->GetComponent<engine::ui::Button>()) {
      // Listeners already on the button are dropped first, leaving OnClickInfoBtn as the one added
      // here.
      button->onClick.RemoveAllListeners();
      // The listener holds a Ref and tests it, because the button may fire after this component is
      // gone.
      button->onClick.AddListener([self = engine::Ref(this)] {
        if (self) self->OnClickInfoBtn();
      });
    }
  }

  // The scroll view is the one around the kept strip.
  for (engine::Transform* t = content ? content->transform()->parent() : nullptr; t && !scrollRect_; t = t->parent())
    scrollRect_ = t->gameObject()->GetComponent<engine::ui::ScrollRect>();
  contentRect_ = content ? dynamic_cast<engine::ui::RectTransform*>(content->transform()) : nullptr;
  if (scrollRect_ && contentRect_) {
    scrollRect_->onValueChanged.AddListener([self = engine::Ref(this)](engine::Vector2 position) {
      if (self) self->OnChangeScrollValue(position);
    });
    scrollRect_->content = contentRect_.get();
    // On the first entry of a run scrollPos is zero, so the strip is set to the origin whatever
    // position the scene gave it.
    contentRect_->SetAnchoredPosition({scrollPos.x, scrollPos.y});
  } else {
    engine::Log::Error("MainScene: no scroll view around the content strip");
  }

  ChangeLanguageContents();

  // With no stored count the default 0 keeps the decorations; a count of 4 still shows them and 5
  // hides them.
  if (const int opened = engine::PlayerPrefs::GetInt(kAppOpenCountKey, 0); opened >= kSeasonalHideFromOpenCount) {
    for (engine::GameObject* decoration : engine::GameObject::FindGameObjectsWithTag(kSeasonalTag))
      decoration->SetActive(false);
    engine::Log::Debug("MainScene: seasonal decorations hidden (app start " + std::to_string(opened) + ")");
  }
}

// Looks at direct children only. The object name is copied when the listener is bound, so renaming
// a button later does not change what it opens.
void MainScene::BindButtons(engine::Transform* content) {
  for (int i = 0; i < content->childCount(); ++i) {
    engine::GameObject* child = content->GetChild(i)->gameObject();
    auto* button = child->GetComponent<engine::ui::Button>();
    if (!button) {
      engine::Log::Warning("MainScene: " + child->HierarchyPath() + " is not a button");
      continue;
    }
    button->onClick.AddListener([self = engine::Ref(this), name = child->name()] {
      if (self) self->JumpScene(name);
    });
  }
}

void MainScene::Start() {
  // Not the base's start: the menu has no content music or play-through.
  QBFirebaseManager::SetScreenView("main");
  if (isMainFirstEnter) {
    isMainFirstEnter = false;
    QBFirebaseManager::SendEventLog("main_first_enter");
    // The server's event popups are screened once a run, on this first entry.
    if (Util::QBApplication* services = Util::QBApplication::Existing()) services->isFirstOpenToday = true;
    std::make_shared<Util::EventPopup::QBEventPopupModule>()->ShowPopup();
  }
  QBSoundManager* sound = QBSoundManager::Instance();
  // A "bgm_main" that is already the current track is left alone, so coming back to the menu does
  // not start it over.
  if (sound && sound->GetNameBGM() != "bgm_main") sound->PlayBGM(CommonSound("bgm_main"));
}

// Only "soundbook" and "video" are special; whatever other name a button has goes to the game
// loader unchanged, so it must be a content identifier.
void MainScene::JumpScene(const std::string& sceneName) {
  if (QBSoundManager* sound = QBSoundManager::Instance()) sound->PlaySound(CommonSound("button"), 1.0f);
  if (sceneName == "soundbook") {
    JumpSoundBook();
  } else if (sceneName == "video") {
    QBSceneController::LoadingVideoZoneScene();
  } else {
    QBSceneController::LoadingGameScene(sceneName);
  }
}

void MainScene::JumpSoundBook() {
  const std::string key =
      Util::SystemDeviceLanguage() == Util::DeviceLanguage::Korean ? kSoundBookKorea : kSoundBookElsewhere;
  const QBFirebaseManager::Params params{{"type", key}};
  QBFirebaseManager::SendEventLog("store_tap_kidslock", params);
  // The key and the parameters are captured by copy, since the gate's answer can arrive after this
  // function has returned.
  Account::MembershipManager::ShowKidsLock([self = engine::Ref(this), key, params](const Account::KidsLockResult& r) {
    if (!r.result || !self) return;
    QBFirebaseManager::SendEventLog("store_tap_kidslock", params);
    // Indexing the map with an unknown key would add an empty address, which then ends in the
    // warning below instead of opening a page.
    const std::string& url = self->diSoundBookURL[key];
    if (url.empty()) {
      engine::Log::Warning("MainScene: no store page for the sound book under " + key);
      return;
    }
    engine::Platform::Urls().Open(url);
  });
}

void MainScene::OnClickInfoBtn() {
  QBFirebaseManager::SendEventLog("info_tap");
  Account::MembershipManager::ShowKidsLock([self = engine::Ref(this)](const Account::KidsLockResult& r) {
    if (r.result && self) self->ShowInfoPopup();
  });
}

void MainScene::ShowInfoPopup() {
  if (QBSoundManager* sound = QBSoundManager::Instance()) sound->PlaySound(CommonSound("button"), 1.0f);
  if (auto templ = Util::QBPopupManager::LoadPopup(Util::PopupType::infoPopup)) engine::Instantiate(templ);
}

// Finds the title object anew on each call and keeps no pointer to it, so it can be called again
// after a language change; a scene without a title image is left as it is.
void MainScene::ChangeLanguageContents() {
  engine::GameObject* title = engine::GameObject::Find("title");
  auto* image = title ? title->GetComponent<engine::ui::Image>() : nullptr;
  if (!image) return;
  // A missing picture leaves the title empty; the loader names the path.
  image->sprite = Util::QBResourceLoader::Load<engine::Sprite>(QBListDataManager::GetResourcePath("images") + "title",
                                                               Util::QBLanguageManager::ContentsLanguage());
}

// The reported position is ignored in favour of the strip's anchored position, because that is the
// value Awake restores.
void MainScene::OnChangeScrollValue(engine::Vector2 /*position*/) {
  isScroll = true;
  if (!contentRect_) return;
  const engine::Vector2 at = contentRect_->anchoredPosition();
  scrollPos = {at.x, at.y, 0};
}

void MainScene::OnTouchBegin(const engine::Touch& touch) {
  TideletBaseFramework::OnTouchBegin(touch);
  // Cleared for each new touch, so a drag stays silent until OnChangeScrollValue sets it again.
  // The drag distance is measured from this touch's starting x.
  isScroll = false;
  prevTouchPos = curTouchPos.x;
}

void MainScene::OnTouchDrag(const engine::Touch& touch) {
  TideletBaseFramework::OnTouchDrag(touch);
  if (!isScroll) return;
  const float d = curTouchPos.x - prevTouchPos;
  // While a sound routine runs, prevTouchPos stays put and the distance keeps adding up, so a long
  // swipe can sound again at the first drag event after the rest.
  if (std::fabs(d) < kSwipeSoundDistance || corScrollSound.IsRunning()) return;
  // Measuring restarts from here: a sound at x = 1.2 means the next needs x to reach about 2.2 or
  // fall to about 0.2.
  prevTouchPos = curTouchPos.x;
  // Movement towards larger x plays "scroll_d", movement towards smaller x "scroll_u".
  corScrollSound = StartRoutine(CorScrollSound(d > 0), "CorScrollSound");
}

engine::Routine MainScene::CorScrollSound(bool isDown) {
  if (QBSoundManager* sound = QBSoundManager::Instance())
    co_await sound->PlaySoundASync(CommonSound(isDown ? "scroll_d" : "scroll_u"));
  // The handle still counts as running during this pause, which is what holds back the next sound
  // in OnTouchDrag. Without a sound manager the pause alone sets the pace.
  co_await engine::Seconds(kSwipeSoundRest);
  corScrollSound.reset();
}

void RegisterMainSceneComponents() { MainScene::RegisterComponent(); }

}  // namespace Quorbel::Dev
