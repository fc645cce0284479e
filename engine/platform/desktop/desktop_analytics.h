// Analytics on a desktop, where no analytics service is reached: events,
// screens and user properties go to the log at debug level ("[analytics]
// event <name> k=v ...") and, one JSON object a line, to
// "analytics_events.jsonl" in the data folder, so a run can be read back.
#pragma once

#include <string>

#include "engine/platform/analytics.h"

namespace engine {

class DesktopAnalytics : public IAnalytics {
 public:
  static constexpr const char* kFileName = "analytics_events.jsonl";
  /// A file past this size is moved to "<name>.1" at start, so it cannot grow without end.
  static constexpr long long kMaxFileBytes = 4 * 1024 * 1024;

  explicit DesktopAnalytics(std::string dataDir);

  void LogEvent(const std::string& name, const AnalyticsParams& params = {}) override;
  void SetScreen(const std::string& screenName) override;
  void SetUserProperty(const std::string& name, const std::string& value) override;
  void SetCollectionEnabled(bool enabled) override { enabled_ = enabled; }

  const std::string& path() const { return path_; }

 private:
  void Append(const std::string& line);

  std::string path_;
  bool enabled_ = true;
  bool writeFailed_ = false;
};

}  // namespace engine
