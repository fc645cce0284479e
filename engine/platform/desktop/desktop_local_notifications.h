// Reminders on a desktop: the schedule is kept in "local_notifications.json"
// in the data folder (written atomically on every change), and while the app
// runs a reminder whose time has come is shown as a banner at the top of the
// screen and logged ("notification: <title> | <body>"), then dropped. Reminders
// that fell due while the app was not running are shown once at start. A
// schedule file that cannot be read is put aside as ".corrupt" and logged.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/desktop/overlay_painter.h"
#include "engine/platform/local_notifications.h"
#include "engine/platform/platform.h"

namespace engine {

class DesktopLocalNotifications : public ILocalNotifications, public PlatformFrameHook {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  static constexpr const char* kFileName = "local_notifications.json";
  /// How long a banner stays, in unscaled seconds.
  static constexpr double kBannerSeconds = 4.0;

  /// Reads the schedule from `dataDir` and shows what is already due.
  explicit DesktopLocalNotifications(std::string dataDir, Clock clock = {});

  bool Add(int id, std::string title, std::string body, std::chrono::system_clock::time_point when) override;
  void CancelAll() override;
  std::vector<LocalNotification> Pending() const override { return pending_; }

  void PlatformFrame() override;
  void PlatformDraw(RenderContext& context) override;

  /// The reminder whose banner is on screen now.
  std::optional<LocalNotification> VisibleBanner() const;
  const std::string& path() const { return path_; }

 private:
  struct Banner {
    LocalNotification note;
    double start = -1;
    OverlayText title, body;
  };
  void Load();
  bool Save();
  void ShowDue();

  std::string path_;
  bool keepFile_ = false;  // the schedule exists but could not be read: never written over
  Clock clock_;
  std::vector<LocalNotification> pending_;  // earliest first
  std::deque<Banner> banners_;
};

}  // namespace engine
