// One icon of the video zone: a button on an object named number + "_" +
// name ("03_dance" is video 103, called "dance" in analytics). The zone's
// download routine brings its video up to date one icon at a time; the icon
// shows grey with a progress bar while it downloads and turns white and
// tappable once handled. A tap squashes it (x × y kept) and opens the player.
//
// Look: its child "Icon_video_01_pos" holds the picture's images, with the
// progress bar "downloadbar" as the last child.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine::ui {
class Slider;
}

namespace Quorbel::Dev {

class VideoZonIcon : public engine::Component {
 public:
  static constexpr const char* kPicturePath = "Icon_video_01_pos";
  static constexpr const char* kProgressBarPath = "Icon_video_01_pos/downloadbar";
  /// The number in the name plus this is the video id.
  static constexpr int kVideoIdBase = 100;
  static constexpr float kSquashSeconds = 0.5f;
  static constexpr float kSquashTo = 0.1f;

  const char* TypeName() const override { return "VideoZonIcon"; }

  /// Binds the tap, finds the bar (0, dimmed, hidden) and reads the name.
  void Awake() override;

  bool IsRequestDownloadFile();
  /// Brings the icon's video up to date (download when needed), then ready.
  engine::Routine CorDownloadFile();
  void OnChangValueDownloadProgress(float value);
  /// The tap: analytics, the click, the squash, then the player.
  void BtnCallback();

  /// Grey with the bar shown, or white with it hidden.
  void SetDimmed(bool dimmed);

  /// The id and the name of an object name ("07_dance" → 107, "dance"); id 0
  /// when the first part is not a number.
  static int IdOfName(const std::string& objectName);
  static std::string VideoNameOf(const std::string& objectName);

  int nVideoID = 0;
  std::string videoName;
  engine::Ref<engine::ui::Slider> downloadProgressBar;
  bool isAvaild = false;
};

}  // namespace Quorbel::Dev
