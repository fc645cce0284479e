// Analytics of tests: every event, screen and user property recorded in order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/platform/analytics.h"

namespace engine {

struct AnalyticsEvent {
  std::string name;
  AnalyticsParams params;
};

class FakeAnalytics : public IAnalytics {
 public:
  void LogEvent(const std::string& name, const AnalyticsParams& params = {}) override {
    if (enabled_) events.push_back({name, params});
  }
  void SetScreen(const std::string& screenName) override {
    if (enabled_) screens.push_back(screenName);
  }
  void SetUserProperty(const std::string& name, const std::string& value) override {
    if (enabled_) userProperties[name] = value;
  }
  void SetCollectionEnabled(bool enabled) override { enabled_ = enabled; }

  /// Number of recorded events with the name.
  int Count(const std::string& name) const {
    int n = 0;
    for (const AnalyticsEvent& e : events) n += e.name == name;
    return n;
  }

  std::vector<AnalyticsEvent> events;
  std::vector<std::string> screens;
  std::map<std::string, std::string> userProperties;

 private:
  bool enabled_ = true;
};

}  // namespace engine
