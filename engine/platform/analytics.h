// Usage analytics: named events with string parameters, the current screen's
// name, and user properties. Parameters keep the order they were given in.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

using AnalyticsParams = std::vector<std::pair<std::string, std::string>>;

class IAnalytics {
 public:
  virtual ~IAnalytics() = default;
  virtual void LogEvent(const std::string& name, const AnalyticsParams& params = {}) = 0;
  virtual void SetScreen(const std::string& screenName) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
  /// Switches collection on or off; while off, calls are dropped.
  virtual void SetCollectionEnabled(bool enabled) = 0;
};

/// The log line of an event: "[analytics] event <name> k=v k=v".
std::string AnalyticsEventLine(const std::string& name, const AnalyticsParams& params);

}  // namespace engine
