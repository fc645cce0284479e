/*
 * Plays one stored video and keeps its screen in step with it. Awake finds the widgets, binds the
 * buttons, starts the panel routine and opens the chosen video. From then on two routines run side
 * by side: PlayCor updates times and sliders each frame until the video ends, and ShowCorPanel
 * brings the panels in, holds them and takes them out, restarted by Update on a press. The id
 * being played is static, while the play state and panel alpha belong to the instance.
 */
#include "app/dev/video/video_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/dev/qb_scene_controller.h"
#include "app/util/patcher/qb_contents_downloader.h"
#include "app/util/qb_language_manager.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_sound_manager.h"
#include "engine/anim/tween.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/data/field_reader.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/video/media_player.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;
using Util::QBSoundManager;

int VideoController::nPlayVideoIndex = VideoController::kFirstVideoId;

namespace {

// The index is static and outlives a controller, so it goes back to the first id when the
// class-wide state is reset.
[[maybe_unused]] const bool registered =
    engine::ClassState::Register([] { VideoController::nPlayVideoIndex = VideoController::kFirstVideoId; });

// Looks an object up by name and returns the wanted part of it. The object itself and its
// RectTransform need their own branches, since the latter is the object's transform and is reached
// by a cast. A missing object is logged and gives null, which the callers must expect.
template <class T>
T* Named(const char* name) {
  engine::GameObject* object = engine::GameObject::Find(name);
  if (!object) {
    engine::Log::Error(std::string("VideoController: the scene has no ") + name);
    return nullptr;
  }
  if constexpr (std::is_same_v<T, engine::GameObject>) {
    return object;
  } else if constexpr (std::is_same_v<T, engine::ui::RectTransform>) {
    return dynamic_cast<engine::ui::RectTransform*>(object->transform());
  } else {
    return object->GetComponent<T>();
  }
}

}  // namespace

// Takes the starting alpha from the scene data; Awake applies it before the first fade step.
void VideoController::Deserialize(engine::FieldReader& in) { in.Read("panelAlpha", mtPanelAlpha); }

// Stepping past either end lands on the opposite end, however far the jump: 110 + 1 gives 101, 101
// - 1 gives 110, and 109 + 5 also gives 101.
int VideoController::SteppedVideoId(int id, int jumpNum) {
  int next = id + jumpNum;
  if (next > kLastVideoId) next = kFirstVideoId;
  if (next < kFirstVideoId) next = kLastVideoId;
  return next;
}

std::string VideoController::TimeText(double seconds) {
  // Converting NaN or infinity to an integer is undefined, so such values become 0 before the
  // cast.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  const long long whole = static_cast<long long>(std::floor(seconds));
  char text[32];
  // A time of 75.5 s is cut to 75 and printed as "01:15".
  std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60, whole % 60);
  return text;
}

std::string VideoController::VideoFilePath(int id) {
  // The downloader names its folder when it is first made.
  if (Util::Patcher::QBContentsDownloader::downloadPath().empty()) Util::Patcher::QBContentsDownloader::Instance();
  std::string code = Util::QBLanguageManager::GetLanguageCode(Util::QBLanguageManager::ContentsLanguage());
  // The file names carry the language in capitals, as in "103_EN.mp4". The cast to unsigned char
  // is needed because toupper is undefined for negative values.
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return (std::filesystem::path(Util::Patcher::QBContentsDownloader::downloadPath()) /
          (std::to_string(id) + "_" + code + ".mp4"))
      .string();
}

// For actions without an argument; the previous and next buttons pass a step and are bound in
// Awake. The handler tests its reference to the controller before calling, so a click that finds
// it gone does nothing.
void VideoController::BindButton(const char* name, void (VideoController::*action)()) {
  auto* button = Named<engine::ui::Button>(name);
  if (!button) return;
  button->onClick.AddListener([self = engine::Ref(this), action] {
    if (self) (self.get()->*action)();
  });
}

void VideoController::Awake() {
  if (QBSoundManager* sound = QBSoundManager::Instance()) sound->StopBGM();
  mediaPlayer = gameObject()->GetComponent<engine::MediaPlayer>();
  timeSlider = Named<engine::ui::Slider>("Slider");
  bufferingSlider = Named<engine::ui::Slider>("SliderBuffering");
  handle = Named<engine::ui::RectTransform>("Handle");
  controllPanel = Named<engine::GameObject>("ControllPanel");
  sliderPanel = Named<engine::GameObject>("SliderPanel");
  if (controllPanel) {
    // The two buttons are looked up under the panel through its transform, and are kept as objects
    // because ChangePlayState switches them on and off.
    if (engine::Transform* t = controllPanel->transform()->Find("PlayBtn")) playBtn = t->gameObject();
    if (engine::Transform* t = controllPanel->transform()->Find("PauseBtn")) pauseBtn = t->gameObject();
  }
  currentTime = Named<engine::ui::Text>("CurrentTime");
  durationTime = Named<engine::ui::Text>("DurationTime");

  if (auto* home = Named<engine::ui::Button>("HomeBtn")) {
    home->onClick.AddListener([] {
      if (QBSoundManager* sound = QBSoundManager::Instance())
        sound->PlaySound(QBListDataManager::GetResourceCommonBasePath("sounds") + "button", kHomeClickVolume);
      QBSceneController::OnBack();
    });
  }
  BindButton("PlayBtn", &VideoController::ChangePlayState);
  BindButton("PauseBtn", &VideoController::ChangePlayState);
  if (auto* prev = Named<engine::ui::Button>("PrevBtn"))
    prev->onClick.AddListener([self = engine::Ref(this)] {
      if (self) self->JumpVideo(-1);
    });
  if (auto* next = Named<engine::ui::Button>("NextBtn"))
    next->onClick.AddListener([self = engine::Ref(this)] {
      if (self) self->JumpVideo(1);
    });
  if (engine::ui::Slider* slider = timeSlider.get())
    slider->onValueChanged.AddListener([self = engine::Ref(this)](float) {
      // Moves of the slider made by GameLogic must not seek, or playback would keep jumping to its
      // own position; the flag marks them.
      if (self && !self->seekingFromCode_) self->SeekVideoFrame();
    });

  // The height the safe area lacks, in pixels: a screen of 1080 with a safe area of 1000 gives 80.
  // ShowCorPanel raises the slider panel by it.
  fSafeAreaOffset = static_cast<float>(engine::Screen::height()) - engine::Screen::safeArea().height;
  ApplyPanelAlpha();
  corPanel = StartRoutine(ShowCorPanel(), "ShowCorPanel");
  // Must come before InitVideoClip, which builds the file path from this index. The player,
  // buttons and texts it works with were found above.
  nPlayVideoIndex = QBListDataManager::nContentsIndex();
  InitVideoClip();
}

// Paired with OnDisable, so the screen stays awake just while this component is enabled.
void VideoController::OnEnable() { engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep); }

void VideoController::OnDisable() { engine::Screen::SetSleepTimeout(engine::Screen::kSystemSetting); }

void VideoController::InitVideoClip() {
  const std::string file = VideoFilePath(nPlayVideoIndex);
  std::error_code ec;
  // The overload with an error code reports a failure as "not a file" instead of throwing.
  if (!std::filesystem::is_regular_file(file, ec)) {
    engine::Log::Info("VideoController: no stored video " + file + "; back to the zone");
    JumpHomeScene();
    return;
  }
  engine::MediaPlayer* player = mediaPlayer.get();
  if (!player) {
    engine::Log::Error("VideoController: no MediaPlayer on " + gameObject()->name());
    return;
  }
  player->OpenMedia(file);
  // ChangePlayState flips the flag, so clearing it first makes the call below start playback, also
  // when the previous video was still playing.
  isPlay = false;
  ChangePlayState();
  // After a step the routine of the previous video may still run; stopping it keeps two of them
  // from driving the same widgets.
  if (corPlay.IsRunning()) StopRoutine(corPlay);
  corPlay = StartRoutine(PlayCor(), "PlayCor");
  engine::Log::Info("VideoController: playing " + std::to_string(nPlayVideoIndex));
}

void VideoController::ChangePlayState() {
  if (engine::MediaPlayer* player = mediaPlayer.get()) {
    if (isPlay)
      player->Pause();
    else
      player->Play();
  }
  // The flag flips even without a player, and the buttons follow it: the pause button shows while
  // playing, the play button otherwise.
  isPlay = !isPlay;
  if (playBtn) playBtn->SetActive(!isPlay);
  if (pauseBtn) pauseBtn->SetActive(isPlay);
}

void VideoController::SeekVideoFrame() {
  engine::MediaPlayer* player = mediaPlayer.get();
  engine::ui::Slider* slider = timeSlider.get();
  if (!player || !slider) return;
  // The slider holds a fraction of the duration, so 0.5 of a 6000 ms video seeks to 3000 ms.
  player->SeekTo(slider->value() * player->GetDurationMs());
}

void VideoController::JumpVideo(int jumpNum) {
  nPlayVideoIndex = SteppedVideoId(nPlayVideoIndex, jumpNum);
  InitVideoClip();
}

void VideoController::JumpHomeScene() { QBSceneController::LoadingVideoZoneScene(); }

engine::Routine VideoController::PlayCor() {
  auto ready = [this] { return mediaPlayer && mediaPlayer->HasControl() && mediaPlayer->CanPlay(); };
  // The duration is read just after this wait, once the player reports that it has control and can
  // play.
  co_await engine::Until(ready);
  if (engine::ui::Text* text = durationTime.get()) text->SetText(TimeText(mediaPlayer->GetDurationMs() * 0.001));
  for (;;) {
    if (!GameLogic()) break;
    co_await engine::NextFrame();
  }
  // Reached when GameLogic reports the end of the video; the handle is then dropped, as the
  // routine is finished.
  JumpHomeScene();
  corPlay.reset();
}

// One frame of playback. Returns false at the end of the video and true otherwise, also while the
// player is missing or not ready, so that PlayCor keeps polling.
bool VideoController::GameLogic() {
  engine::MediaPlayer* player = mediaPlayer.get();
  if (!player || !player->HasControl()) return true;
  // Holds the handle's horizontal offset at 0 and keeps its height.
  if (engine::ui::RectTransform* h = handle.get()) h->SetAnchoredPosition({0, h->anchoredPosition().y});
  if (player->IsFinished()) {
    // Playback has ended by itself; the flip brings the flag and the buttons to the paused state.
    ChangePlayState();
    return false;
  }
  const double t = player->GetCurrentTimeMs() * 0.001;
  if (engine::ui::Text* text = currentTime.get()) text->SetText(TimeText(t));
  seekingFromCode_ = true;
  if (engine::ui::Slider* bar = bufferingSlider.get()) bar->SetValueWithoutNotify(player->GetBufferingProgress());
  // A duration of 0 would mean a division by zero, so the bar then stays where it is. At 1.5 s of
  // a 6000 ms video it is set to 0.25.
  if (engine::ui::Slider* bar = timeSlider.get(); bar && player->GetDurationMs() > 0)
    bar->SetValueWithoutNotify(static_cast<float>(t * 1000.0 / player->GetDurationMs()));
  seekingFromCode_ = false;
  return true;
}

void VideoController::ApplyPanelAlpha() {
  // The fade loops run until the value has passed 0 or 1, so the stored alpha can lie slightly
  // outside the range and is clamped for display.
  const float alpha = std::clamp(mtPanelAlpha, 0.0f, 1.0f);
  for (engine::GameObject* panel : {controllPanel.get(), sliderPanel.get()})
    if (panel)
      if (auto* group = panel->GetComponent<engine::ui::CanvasGroup>()) group->alpha = alpha;
}

engine::Routine VideoController::ShowCorPanel() {
  // A press while the panels move starts them afresh from where they are.
  for (engine::GameObject* panel : {controllPanel.get(), sliderPanel.get()})
    if (panel) engine::Tween::Kill(panel->transform());
  if (controllPanel) engine::Tween::LocalMoveY(controllPanel->transform(), kPanelShownY, kPanelMoveSeconds);
  // Shown, the slider panel stands above its resting height by the safe area offset; hiding brings
  // it back to that height.
  if (sliderPanel) engine::Tween::LocalMoveY(sliderPanel->transform(), fSafeAreaOffset + kSliderPanelY, kPanelMoveSeconds);
  // Starts from the current alpha, so a press in the middle of a fade-out brightens the panels
  // from there without a jump.
  while (mtPanelAlpha <= 1) {
    mtPanelAlpha += kFadeStep;
    ApplyPanelAlpha();
    co_await engine::Seconds(kFadeStepSeconds);
  }
  // The hold begins after the fade-in is complete, not at the press.
  co_await engine::Seconds(kPanelHoldSeconds);
  if (controllPanel) engine::Tween::LocalMoveY(controllPanel->transform(), kPanelHiddenY, kPanelMoveSeconds);
  if (sliderPanel) engine::Tween::LocalMoveY(sliderPanel->transform(), kSliderPanelY, kPanelMoveSeconds);
  while (mtPanelAlpha >= 0) {
    mtPanelAlpha -= kFadeStep;
    ApplyPanelAlpha();
    co_await engine::Seconds(kFadeStepSeconds);
  }
  corPanel.reset();
}

// True in the frame in which the mouse button goes down or a touch begins; holding or moving a
// finger does not count.
bool VideoController::PressedThisFrame() const {
  if (engine::Input::GetMouseButtonDown(0)) return true;
  for (const engine::Touch& touch : engine::Input::touches())
    if (touch.phase == engine::TouchPhase::Began) return true;
  return false;
}

void VideoController::Update() {
  if (!PressedThisFrame()) return;
  // The running routine is stopped first, as two would pull the alpha in opposite directions. The
  // new one also starts the hold time over.
  if (corPanel.IsRunning()) StopRoutine(corPanel);
  corPanel = StartRoutine(ShowCorPanel(), "ShowCorPanel");
}

}  // namespace Quorbel::Dev
