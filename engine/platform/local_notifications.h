// Local reminder notifications: scheduled by the app for a wall-clock time and
// shown by the system when it comes, also when the app is not running (on a
// phone). Scheduling again under an id replaces what that id held.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace engine {

struct LocalNotification {
  int id = 0;
  std::string title;
  std::string body;
  std::chrono::system_clock::time_point when;
};

class ILocalNotifications {
 public:
  virtual ~ILocalNotifications() = default;
  /// Schedules a notification; false (logged) when the schedule could not be kept.
  virtual bool Add(int id, std::string title, std::string body, std::chrono::system_clock::time_point when) = 0;
  /// Drops every scheduled notification.
  virtual void CancelAll() = 0;
  /// The notifications not shown yet, earliest first.
  virtual std::vector<LocalNotification> Pending() const = 0;
};

}  // namespace engine
