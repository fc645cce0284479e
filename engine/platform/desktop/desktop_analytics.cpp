/*
 * Records events, screens and user properties twice: as a debug log line and as a JSON object
 * appended to a file. Each call first checks the enabled flag, then logs, then passes its
 * serialised object to the shared append step, which also tracks whether writing currently fails.
 * The file is rotated only in the constructor, so it can pass the size limit during a run.
 */
#include "engine/platform/desktop/desktop_analytics.h"

#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {
using json = nlohmann::ordered_json;

std::string UtcNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buffer;
}
}  // namespace

DesktopAnalytics::DesktopAnalytics(std::string dataDir) : path_((fs::path(dataDir) / kFileName).string()) {
  std::error_code ec;
  // A missing file sets the error code and so skips the rename; a file of exactly 4194304 bytes
  // stays in place as well.
  auto size = fs::file_size(path_, ec);
  if (!ec && static_cast<long long>(size) > kMaxFileBytes) fs::rename(path_, path_ + ".1", ec);
}

void DesktopAnalytics::LogEvent(const std::string& name, const AnalyticsParams& params) {
  if (!enabled_) return;
  Log::Debug(AnalyticsEventLine(name, params));
  json p = json::object();
  // A key given twice keeps only its last value here, while the log line shows both.
  for (const auto& [key, value] : params) p[key] = value;
  Append(json{{"time", UtcNow()}, {"kind", "event"}, {"name", name}, {"params", p}}.dump());
}

void DesktopAnalytics::SetScreen(const std::string& screenName) {
  if (!enabled_) return;
  Log::Debug("[analytics] screen " + screenName);
  Append(json{{"time", UtcNow()}, {"kind", "screen"}, {"name", screenName}}.dump());
}

void DesktopAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
  if (!enabled_) return;
  Log::Debug("[analytics] user property " + name + "=" + value);
  Append(json{{"time", UtcNow()}, {"kind", "user_property"}, {"name", name}, {"value", value}}.dump());
}

void DesktopAnalytics::Append(const std::string& line) {
  // One write per line: a kill leaves every earlier line whole.
  FileResult appended = FileIO::Append(path_, line + "\n");
  const bool ok = appended.ok;
  // Complain when writing starts to fail, not at every event: analytics must not flood the log.
  if (!ok && !writeFailed_) Log::Warning("[analytics] " + appended.error);
  // A successful write clears the flag, so a later failure is reported again.
  writeFailed_ = !ok;
}

}  // namespace engine
