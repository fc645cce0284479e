// How long the app was in the foreground during one run, reported once at the
// next start as the event "tts". The keeper is one scene object "TimeChecker"
// that survives scene changes; it exists from the first completed event-log
// send of a run to the end of the process. At each loss of focus it stores
// the foreground time so far, so a run that ends without warning still counts.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Quorbel::Util {

class TimeChecker : public engine::Component {
 public:
  /// The stored-preference key (a float) of the last run's foreground seconds.
  static constexpr const char* timeKey = "timechecker_time";

  const char* TypeName() const override { return "TimeChecker"; }

  /// The keeper, made with its object on first use, which also reports the
  /// last run's time; nullptr without a running engine.
  static TimeChecker* Instance();

  /// The stored foreground seconds of the last run (0 when none).
  static float savedTime();
  /// Stores the value and writes the stored preferences at once.
  static void SetSavedTime(float seconds);

  /// Logs "last tts : " and the stored value; above one second sends "tts"
  /// with the whole seconds and stores 0.
  void SendPreviousLog();

  void OnApplicationFocus(bool hasFocus) override;
  /// Stores the foreground time when the app quits with focus: a desktop run
  /// ends that way, and would otherwise never report its time.
  void OnApplicationQuit() override;

  const std::vector<float>& pausedTimes() const { return pausedTimes_; }
  float lastPausedTime() const { return lastPausedTime_; }

 private:
  std::vector<float> pausedTimes_;  // lengths of this run's periods without focus
  float lastPausedTime_ = 0;        // engine time at the last loss of focus
  bool focused_ = true;

  static engine::Ref<TimeChecker> instance_;
  static const bool registered_;
};

}  // namespace Quorbel::Util
