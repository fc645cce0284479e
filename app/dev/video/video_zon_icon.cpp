/*
 * Turns an object's name into a video id and an analytics label, shows whether that video is
 * ready, and opens it on a tap. Awake reads the name and leaves the icon dimmed; later the zone's
 * routine awaits CorDownloadFile, which needs that id, downloads if asked to, and sets isAvaild.
 * BtnCallback ignores taps until then. The player is loaded when the tap animation completes, not
 * at the tap itself.
 */
#include "app/dev/video/video_zon_icon.h"

#include <charconv>
#include <memory>

#include "app/dev/qb_scene_controller.h"
#include "app/dev/video/video_zon.h"
#include "app/util/patcher/qb_contents_downloader.h"
#include "app/util/qb_firebase_manager.h"
#include "app/util/qb_language_manager.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_sound_manager.h"
#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"

namespace Quorbel::Dev {

using Util::Patcher::QBContentsDownloader;

namespace {

constexpr engine::Color kDimmed{0.5f, 0.5f, 0.5f, 1.0f};
constexpr engine::Color kReady{1.0f, 1.0f, 1.0f, 1.0f};

void Tint(engine::Transform* t, const engine::Color& colour) {
  for (engine::ui::Graphic* g : t->gameObject()->GetComponents<engine::ui::Graphic>()) g->color = colour;
}

}  // namespace

// Takes the text before the first underscore, or the whole name if there is none, and accepts it
// only if it is a number to its last character. "03_dance" gives 3 + 100 = 103, while "3a_dance"
// stops at the "a" and gives 0.
int VideoZonIcon::IdOfName(const std::string& objectName) {
  const std::string first = objectName.substr(0, objectName.find('_'));
  int number = 0;
  const auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), number);
  if (ec != std::errc() || end != first.data() + first.size() || first.empty()) return 0;
  return number + kVideoIdBase;
}

std::string VideoZonIcon::VideoNameOf(const std::string& objectName) {
  const size_t first = objectName.find('_');
  if (first == std::string::npos) return "";
  const size_t second = objectName.find('_', first + 1);
  // Keeps only the part between the first two underscores: in "07_dance_b" they are at 2 and 8, so
  // 8 - 2 - 1 = 5 characters from position 3 give "dance". With a single underscore, the rest of
  // the name is taken.
  return objectName.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

void VideoZonIcon::Awake() {
  if (auto* button = gameObject()->GetComponent<engine::ui::Button>()) {
    button->onClick.AddListener([self = engine::Ref(this)] {
      if (self) self->BtnCallback();
    });
  } else {
    engine::Log::Error("VideoZonIcon: " + gameObject()->name() + " has no button");
  }
  if (engine::Transform* bar = transform()->Find(kProgressBarPath))
    downloadProgressBar = bar->gameObject()->GetComponent<engine::ui::Slider>();
  if (engine::ui::Slider* bar = downloadProgressBar.get()) bar->SetValueWithoutNotify(0);
  SetDimmed(true);
  // Has to follow SetDimmed(true), which switches the bar on; in the other order, icons still
  // waiting for their turn would show an empty bar.
  if (engine::ui::Slider* bar = downloadProgressBar.get()) bar->gameObject()->SetActive(false);
  nVideoID = IdOfName(gameObject()->name());
  videoName = VideoNameOf(gameObject()->name());
  if (nVideoID == 0) engine::Log::Error("VideoZonIcon: " + gameObject()->name() + " does not start with a number");
}

void VideoZonIcon::SetDimmed(bool dimmed) {
  engine::Transform* picture = transform()->Find(kPicturePath);
  if (!picture) return;
  const engine::Color& colour = dimmed ? kDimmed : kReady;
  // Stops one short of the last child, which is the progress bar, so that it keeps its own
  // colours. Tinting reaches the parts and their direct children, no deeper.
  for (int i = 0; i + 1 < picture->childCount(); ++i) {
    engine::Transform* part = picture->GetChild(i);
    Tint(part, colour);
    for (int j = 0; j < part->childCount(); ++j) Tint(part->GetChild(j), colour);
  }
  if (engine::ui::Slider* bar = downloadProgressBar.get()) bar->gameObject()->SetActive(dimmed);
}

bool VideoZonIcon::IsRequestDownloadFile() {
  QBContentsDownloader* downloader = QBContentsDownloader::Instance();
  // Without a downloader the answer is false, so CorDownloadFile skips the download and goes
  // straight to the ready state.
  return downloader && downloader->IsDownloadRequestFile(nVideoID, Util::QBLanguageManager::ContentsLanguage());
}

engine::Routine VideoZonIcon::CorDownloadFile() {
  // Blocks taps while the file may be being replaced; the flag comes back only at the end.
  isAvaild = false;
  if (IsRequestDownloadFile()) {
    SetDimmed(true);
    OnChangValueDownloadProgress(0);
    QBContentsDownloader* downloader = QBContentsDownloader::Instance();
    // The downloader has one progress slot, and each icon overwrites the one before. This works
    // because the zone awaits the icons in turn; two at once would send all progress to the later
    // one.
    downloader->onChangeProgressValue = [self = engine::Ref(this)](float value) {
      if (self) self->OnChangValueDownloadProgress(value);
    };
    co_await downloader->RunDownloadContetnsAsync(Util::QBLanguageManager::ContentsLanguage(), nVideoID);
  }
  SetDimmed(false);
  isAvaild = true;
}

void VideoZonIcon::OnChangValueDownloadProgress(float value) {
  if (engine::ui::Slider* bar = downloadProgressBar.get()) bar->SetValueWithoutNotify(value);
}

void VideoZonIcon::BtnCallback() {
  if (!isAvaild) return;
  const std::string lang = Util::QBLanguageManager::GetLanguageCode(Util::QBLanguageManager::ContentsLanguage());
  const Util::QBFirebaseManager::Params params{{"type", videoName}, {"type_lang", lang}};
  Util::QBFirebaseManager::SendEventLog("video_tap", params);
  if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance())
    sound->PlaySound(Util::QBListDataManager::GetResourceCommonBasePath("sounds") + "button", 1.0f);
  // The squash keeps x × y: as x swings toward a tenth of itself, y grows.
  const engine::Vector3 scale = transform()->localScale();
  const float s = scale.x;
  const float sy = scale.y;
  engine::Ref<engine::Transform> t(transform());
  // Copied so that the completion handler can open the video without touching the icon.
  const int id = nVideoID;
  engine::Tween::Value(s, kSquashTo * s, kSquashSeconds,
                       [t, s, sy](float value) {
                         // Height is derived from width: with both scales at 1, a width of 0.5
                         // gives a height of 1 × 1 / 0.5 = 2. A width of 0 is skipped, as it would
                         // divide by zero.
                         if (t && value != 0) t->SetLocalScale({value, sy * s / value, 1});
                       })
      .SetEase(engine::Ease::Punch)
      .SetLink(gameObject())
      .OnComplete([id] { QBSceneController::LoadingVideoScene(id); });
  Util::QBFirebaseManager::SetScreenView("video");
  // Sent once per run on top of "video_tap"; clearing the flag also ends the zone's
  // "videozone_enter" events.
  if (VideoZon::isFirstEnter) {
    VideoZon::isFirstEnter = false;
    Util::QBFirebaseManager::SendEventLog("video_tap_first", params);
  }
}

}  // namespace Quorbel::Dev
