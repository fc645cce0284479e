/*
 * Runs the screen where a video is picked. Awake finds the icon row by name and the scroll view
 * around it, and puts the row back where it was left; Start then begins the music and CorDownload,
 * which awaits one icon at a time. Scroll and touch events meet in isScroll: a new touch clears
 * it, movement of the row sets it, and a drag sounds only while it is set. The row's place and the
 * first-visit flag are static, so they outlive the component.
 */
#include "app/dev/video/video_zon.h"

#include <cmath>

#include "app/dev/video/video_controller.h"
#include "app/dev/video/video_zon_icon.h"
#include "app/util/patcher/qb_contents_downloader.h"
#include "app/util/patcher/qb_patch_data_container.h"
#include "app/util/patcher/qb_patcher_local_file_manager.h"
#include "app/util/qb_firebase_manager.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_native_popup_controller.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/data/component_registry.h"
#include "engine/data/localization.h"
#include "engine/data/player_prefs.h"
#include "engine/net/reachability.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/video/media_player.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;
using Util::QBSoundManager;
using Util::Patcher::QBContentsDownloader;

bool VideoZon::isFirstEnter = true;
engine::Vector3 VideoZon::scrollPos{0, 0, 0};

namespace {

// The statics keep their values from one scene to the next, so a class-state reset has to put back
// the same values their definitions give.
[[maybe_unused]] const bool registered = engine::ClassState::Register([] {
  VideoZon::isFirstEnter = true;
  VideoZon::scrollPos = {0, 0, 0};
});

std::string CommonSound(const char* name) { return QBListDataManager::GetResourceCommonBasePath("sounds") + name; }

}  // namespace

void VideoZon::RegisterComponent() { engine::ComponentRegistry::Add<VideoZon>("VideoZon"); }

void VideoZon::Awake() {
  TideletBaseFramework::Awake();
  // Nothing here clears the flag; VideoZonIcon::BtnCallback does. The event is therefore sent on
  // every visit until a video has been tapped.
  if (isFirstEnter) Util::QBFirebaseManager::SendEventLog("videozone_enter");
  Util::QBFirebaseManager::SetScreenView("videozone");

  engine::GameObject* group = engine::GameObject::Find(kIconGroupName);
  contentRect_ = group ? dynamic_cast<engine::ui::RectTransform*>(group->transform()) : nullptr;
  // Climbs from the row's parent and stops at the nearest ancestor with a scroll view. Without a
  // group the loop never runs and the error below is logged.
  for (engine::Transform* t = group ? group->transform()->parent() : nullptr; t && !scrollRect_; t = t->parent())
    scrollRect_ = t->gameObject()->GetComponent<engine::ui::ScrollRect>();
  if (scrollRect_) {
    scrollRect_->onValueChanged.AddListener([self = engine::Ref(this)](engine::Vector2 position) {
      if (self) self->OnChangeScrollValue(position);
    });
  } else {
    engine::Log::Error("VideoZon: the scene has no scroll view around " + std::string(kIconGroupName));
  }
  if (contentRect_) contentRect_->SetAnchoredPosition({scrollPos.x, scrollPos.y});

  for (engine::GameObject* decoration : engine::GameObject::FindGameObjectsWithTag(kSeasonalTag))
    lstSeasonObjs.emplace_back(decoration);
  // A missing key reads as 0, so the decorations stay; at a count of 4 they still show, at 5 they
  // are hidden.
  if (engine::PlayerPrefs::GetInt(kAppOpenCountKey, 0) >= kSeasonalHideFromOpenCount)
    for (auto& decoration : lstSeasonObjs)
      if (decoration) decoration->SetActive(false);
}

void VideoZon::Start() {
  if (QBSoundManager* sound = QBSoundManager::Instance()) sound->PlayBGM(CommonSound("bgm_videozone"));
  StartRoutine(CorDownload(), "CorDownload");
}

engine::Routine VideoZon::CorDownload() {
  // Having no network at all also counts as allowed here: only carrier data calls for the
  // question.
  isDownloadAllowed = engine::GetReachability() != engine::Reachability::ReachableViaCarrierDataNetwork;
  QBContentsDownloader* downloader = QBContentsDownloader::Instance();
  if (!downloader || !contentRect_) co_return;
  downloader->SettingDownloadInfo(Util::Patcher::QBPatchDataContainer::lstDLCInfo,
                                  Util::Patcher::QBPatcherLocalFileManager::localFolderPath());
  // The icons as they are now; a routine that outlives one finds it gone.
  std::vector<engine::Ref<VideoZonIcon>> icons;
  for (int i = 0; i < contentRect_->childCount(); ++i)
    if (auto* icon = contentRect_->GetChild(i)->gameObject()->GetComponent<VideoZonIcon>()) icons.emplace_back(icon);

  for (engine::Ref<VideoZonIcon>& ref : icons) {
    VideoZonIcon* icon = ref.get();
    if (!icon) continue;
    // An icon whose file is current passes without a question. Once confirmed, the flag stays true
    // for the rest of the loop, so the popup comes up at most once per routine.
    if (!isDownloadAllowed && icon->IsRequestDownloadFile()) {
      Util::QBNativePopupController::ShowPopupCustom(
          std::string(), engine::Localization::Get("3gdownload_alert"), std::nullopt, std::nullopt,
          [self = engine::Ref(this)] {
            if (self) self->isDownloadAllowed = true;
          });
      auto allowed = [this] { return isDownloadAllowed; };
      co_await engine::Until(allowed);
      // The answer may take many frames, so the pointer is fetched again and an icon destroyed
      // meanwhile is skipped.
      if (!(icon = ref.get())) continue;
    }
    co_await icon->CorDownloadFile();
    // A reason ends the whole routine, not just this icon. The icons after it never reach
    // CorDownloadFile, so they stay dimmed and ignore taps.
    if (const std::string reason = downloader->GetDownloadFaildReason(); !reason.empty()) {
      Util::QBNativePopupController::ShowPopupCustom(std::string(), reason, std::nullopt, std::nullopt, [] {});
      engine::Log::Info("VideoZon: stopped at " + std::to_string(icon->nVideoID) + " - " + reason);
      co_return;
    }
  }
  engine::Log::Info("VideoZon: every icon handled");
}

void VideoZon::OnChangeScrollValue(engine::Vector2 /*position*/) {
  isScroll = true;
  if (!contentRect_) return;
  // Stores the anchored position and not the event's argument, because Awake hands this value back
  // to SetAnchoredPosition.
  const engine::Vector2 at = contentRect_->anchoredPosition();
  scrollPos = {at.x, at.y, 0};
}

void VideoZon::OnTouchBegin(const engine::Touch& touch) {
  TideletBaseFramework::OnTouchBegin(touch);
  isScroll = false;
  prevTouchPos = curTouchPos.x;
}

void VideoZon::OnTouchDrag(const engine::Touch& touch) {
  TideletBaseFramework::OnTouchDrag(touch);
  if (!isScroll) return;
  // Measured from the touch's start or the last sound, not from the previous drag event, so slow
  // movement adds up: from 10, drags to 10.4 and 10.8 are silent, and 11.2 gives 1.2, plays
  // "scroll_d" and becomes the new reference.
  const float d = curTouchPos.x - prevTouchPos;
  if (std::fabs(d) < kScrollSoundDistance || corScrollSound.IsRunning()) return;
  prevTouchPos = curTouchPos.x;
  corScrollSound = StartRoutine(CorScrollSound(d > 0), "CorScrollSound");
}

engine::Routine VideoZon::CorScrollSound(bool isAwayDown) {
  if (QBSoundManager* sound = QBSoundManager::Instance())
    co_await sound->PlaySoundASync(CommonSound(isAwayDown ? "scroll_d" : "scroll_u"));
  // The routine still counts as running during this rest, which makes OnTouchDrag hold back the
  // next sound for another half second.
  co_await engine::Seconds(kScrollSoundRest);
  corScrollSound.reset();
}

void RegisterVideoComponents() {
  // The player screen's scene names the engine's player too.
  engine::RegisterMediaPlayerComponent();
  VideoZon::RegisterComponent();
  engine::ComponentRegistry::Add<VideoZonIcon>("VideoZonIcon");
  engine::ComponentRegistry::Add<VideoController>("VideoController");
}

}  // namespace Quorbel::Dev
