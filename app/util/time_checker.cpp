#include "app/util/time_checker.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "app/util/qb_log_sender.h"
#include "engine/core/checked_number.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/player_prefs.h"

namespace Quorbel::Util {

engine::Ref<TimeChecker> TimeChecker::instance_;
const bool TimeChecker::registered_ = engine::ClassState::Register([] { instance_.reset(); });

namespace {

// The shortest text that reads back as the same float: 61.7 is "61.7", not "61.700001".
// (Not std::to_chars: the browser edition's C++ library has no floating-point
// form of it. The program never changes the C locale, so "." is the point.)
std::string FloatText(float value) {
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
}

}  // namespace

TimeChecker* TimeChecker::Instance() {
  if (!instance_) {
    engine::GameObject* object = engine::GameObject::Create("TimeChecker");
    if (!object) return nullptr;  // no running engine (logged)
    engine::DontDestroyOnLoad(object);
    instance_ = object->AddComponent<TimeChecker>();
    instance_->SendPreviousLog();
  }
  return instance_.get();
}

float TimeChecker::savedTime() { return engine::PlayerPrefs::GetFloat(timeKey, 0.0f); }

void TimeChecker::SetSavedTime(float seconds) {
  engine::PlayerPrefs::SetFloat(timeKey, seconds);
  engine::PlayerPrefs::Save();
}

void TimeChecker::SendPreviousLog() {
  const float last = savedTime();
  engine::Log::Info("last tts : " + FloatText(last));
  if (last > 1.0f) {
    // The stored value comes from a file: one that no whole number of seconds
    // holds is dropped, not posted as whatever the conversion makes of it.
    if (std::optional<long long> seconds = engine::NarrowNumber<long long>(last))
      StartRoutine(QBLogSender::SendEventLog("tts", EventData{{"stime", *seconds}}), "tts");
    else
      engine::Log::Warning("last tts " + FloatText(last) + " is out of range; not sent");
    SetSavedTime(0.0f);
  }
}

void TimeChecker::OnApplicationQuit() {
  if (focused_) OnApplicationFocus(false);
}

void TimeChecker::OnApplicationFocus(bool hasFocus) {
  focused_ = hasFocus;
  const float now = engine::Time::realtimeSinceStartup();
  if (!hasFocus) {
    lastPausedTime_ = now;
    float foreground = now;
    for (float paused : pausedTimes_) foreground -= paused;
    SetSavedTime(foreground);
  } else if (lastPausedTime_ > std::numeric_limits<float>::denorm_min()) {
    pausedTimes_.push_back(now - lastPausedTime_);
  }
}

}  // namespace Quorbel::Util
