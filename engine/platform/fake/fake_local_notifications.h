// Reminders of tests: kept in memory, every Add recorded; a test can make
// scheduling fail to walk the app's error path.
#pragma once

#include <vector>

#include "engine/platform/local_notifications.h"

namespace engine {

class FakeLocalNotifications : public ILocalNotifications {
 public:
  bool Add(int id, std::string title, std::string body, std::chrono::system_clock::time_point when) override;
  void CancelAll() override;
  std::vector<LocalNotification> Pending() const override { return pending_; }

  /// Every Add that was accepted, in call order (also those replaced or cancelled later).
  const std::vector<LocalNotification>& added() const { return added_; }
  int cancelCount() const { return cancels_; }
  /// From now on Add fails (returns false, schedules nothing).
  void SetFailing(bool failing) { failing_ = failing; }

 private:
  std::vector<LocalNotification> pending_, added_;
  int cancels_ = 0;
  bool failing_ = false;
};

}  // namespace engine
