/*
 * Keeps notifications in memory: added_ holds each accepted one, pending_ those not cancelled or
 * replaced, soonest first.
 */
#include "engine/platform/fake/fake_local_notifications.h"

#include <algorithm>

namespace engine {

bool FakeLocalNotifications::Add(int id, std::string title, std::string body,
                                 std::chrono::system_clock::time_point when) {
  if (failing_) return false;
  LocalNotification note{id, std::move(title), std::move(body), when};
  added_.push_back(note);
  // Adding an id again replaces its pending entry, while added_ keeps both.
  std::erase_if(pending_, [id](const LocalNotification& n) { return n.id == id; });
  pending_.push_back(std::move(note));
  // Stable, so notifications with equal times stay in the order they were added.
  std::stable_sort(pending_.begin(), pending_.end(),
                   [](const LocalNotification& a, const LocalNotification& b) { return a.when < b.when; });
  return true;
}

void FakeLocalNotifications::CancelAll() {
  pending_.clear();
  ++cancels_;
}

}  // namespace engine
