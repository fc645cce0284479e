// The video player screen ("VideoScene"): plays the chosen video's stored
// file (id + "_" + the upper-case content language + ".mp4" in the download
// folder) full screen, with the elapsed and total time (MM:SS), a time bar
// that seeks and a buffering bar, play and pause, steps to the previous and
// next video (ids 101 to 110, wrapping), and control panels that slide in on
// every press and fade out three seconds after the last. It goes back to the
// zone when the video ends, when its file is missing, or on the home button.
// The screen does not sleep while the scene is enabled.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class FieldReader;
class MediaPlayer;
class RectTransform;
namespace ui {
class CanvasGroup;
class RectTransform;
class Slider;
class Text;
}  // namespace ui
}  // namespace engine

namespace Quorbel::Dev {

class VideoController : public engine::Component {
 public:
  static constexpr int nVideoCnt = 10;
  static constexpr int kFirstVideoId = 101;
  static constexpr int kLastVideoId = kFirstVideoId + nVideoCnt - 1;
  static constexpr float kPanelShownY = 325.75f;
  static constexpr float kPanelHiddenY = 400.0f;
  static constexpr float kSliderPanelY = -400.0f;
  static constexpr float kPanelMoveSeconds = 0.5f;
  static constexpr float kPanelHoldSeconds = 3.0f;
  static constexpr float kFadeStep = 0.05f;
  static constexpr float kFadeStepSeconds = 0.01f;
  static constexpr float kHomeClickVolume = 0.7f;

  /// The video being played (class-wide).
  static int nPlayVideoIndex;

  const char* TypeName() const override { return "VideoController"; }
  /// "panelAlpha": the panels' starting alpha (the faded material's).
  void Deserialize(engine::FieldReader& in) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void ChangePlayState();
  void SeekVideoFrame();
  void JumpVideo(int jumpNum);
  void JumpHomeScene();

  /// The id after stepping by `jumpNum` from `id`, wrapping over 101 to 110.
  static int SteppedVideoId(int id, int jumpNum);
  /// Seconds as "MM:SS" (whole minutes, whole seconds of the minute).
  static std::string TimeText(double seconds);
  /// The stored file of a video in the content language.
  static std::string VideoFilePath(int id);

  engine::Ref<engine::MediaPlayer> mediaPlayer;
  engine::Ref<engine::ui::Slider> timeSlider;
  engine::Ref<engine::ui::Slider> bufferingSlider;
  engine::Ref<engine::ui::RectTransform> handle;
  engine::Ref<engine::GameObject> controllPanel;
  engine::Ref<engine::GameObject> sliderPanel;
  engine::Ref<engine::GameObject> playBtn;
  engine::Ref<engine::GameObject> pauseBtn;
  engine::Ref<engine::ui::Text> currentTime;
  engine::Ref<engine::ui::Text> durationTime;
  /// The panels' shared alpha (the material's colour alpha).
  float mtPanelAlpha = 0;
  float fSafeAreaOffset = 0;
  bool isPlay = false;
  engine::RoutineHandle corPanel;
  engine::RoutineHandle corPlay;

 private:
  void InitVideoClip();
  engine::Routine PlayCor();
  bool GameLogic();
  engine::Routine ShowCorPanel();
  void ApplyPanelAlpha();
  void BindButton(const char* name, void (VideoController::*action)());
  bool PressedThisFrame() const;
  bool seekingFromCode_ = false;
};

}  // namespace Quorbel::Dev
