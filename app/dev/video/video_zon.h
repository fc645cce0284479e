// The video zone ("VideoZone"): a scrolling row of video icons. When it
// opens it goes through the icons in order and brings each video up to date
// in the content language (grey with a bar while one downloads); on mobile
// data it asks once before the first download ("3gdownload_alert"), and it
// stops at the first download that could not start (no network, no room),
// saying why. A ready icon opens the player (VideoZonIcon).
//
// The row keeps its place between visits of one run; scrolling plays the
// common scroll sounds; the seasonal decorations go after the fifth start.
#pragma once

#include "app/dev/tidelet_base_framework.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine::ui {
class RectTransform;
class ScrollRect;
}  // namespace engine::ui

namespace Quorbel::Dev {

class VideoZon : public TideletBaseFramework {
 public:
  static constexpr const char* kIconGroupName = "group_icon_scroll";
  static constexpr const char* kSeasonalTag = "Seasonal";
  static constexpr const char* kAppOpenCountKey = "app_open_count";
  static constexpr int kSeasonalHideFromOpenCount = 5;
  static constexpr float kScrollSoundDistance = 1.0f;
  static constexpr float kScrollSoundRest = 0.5f;

  // Class-wide, for the app run.
  /// True until the first video tap of the run.
  static bool isFirstEnter;
  /// The row's anchored position, kept between visits.
  static engine::Vector3 scrollPos;

  const char* TypeName() const override { return "VideoZon"; }
  static void RegisterComponent();

  /// The base's creation step, analytics, the scroll view and its place, the
  /// seasonal decorations.
  void Awake() override;
  /// Not the base's start: the zone's music and the download routine.
  void Start() override;
  void InitGame() override {}

  void OnTouchBegin(const engine::Touch& touch) override;
  void OnTouchDrag(const engine::Touch& touch) override;
  void OnChangeScrollValue(engine::Vector2 position);

  /// The icons in order, one download at a time.
  engine::Routine CorDownload();

  engine::ui::ScrollRect* scrollRect() const { return scrollRect_.get(); }
  engine::ui::RectTransform* contentRect() const { return contentRect_.get(); }
  std::vector<engine::Ref<engine::GameObject>> lstSeasonObjs;
  bool isScroll = false;
  float prevTouchPos = 0;
  engine::RoutineHandle corScrollSound;
  /// Downloads may start without asking (not on mobile data, or confirmed).
  bool isDownloadAllowed = false;

 private:
  engine::Routine CorScrollSound(bool isAwayDown);

  engine::Ref<engine::ui::ScrollRect> scrollRect_;
  engine::Ref<engine::ui::RectTransform> contentRect_;
};

/// Registers the zone's and the player's components.
void RegisterVideoComponents();

}  // namespace Quorbel::Dev
