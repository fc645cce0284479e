/*
 * Keeps a time-ordered list of reminders, mirrors it to a JSON file and turns due entries into a
 * queue of banners. The constructor loads the file and queues what is already due. After that each
 * PlatformFrame moves due reminders from pending_ to banners_ and retires banners whose time is
 * up, while PlatformDraw paints the front one. Add, CancelAll and ShowDue save after changing
 * pending_, so the file holds only reminders not yet queued as banners.
 */
#include "engine/platform/desktop/desktop_local_notifications.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/checked_number.h"
#include "engine/core/log.h"
#include "engine/data/json_text.h"
#include "engine/core/time.h"
#include "engine/core/file_io.h"

namespace engine {
namespace {
using json = nlohmann::ordered_json;
using std::chrono::system_clock;

// The cast cuts off the fraction of a second, so a reminder for 10.7 s is saved as 10 and may fire
// slightly earlier after a restart.
int64_t ToSeconds(system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}
system_clock::time_point FromSeconds(int64_t s) { return system_clock::time_point(std::chrono::seconds(s)); }

// The clock counts in units finer than seconds; a time it cannot hold (past
// the year 2262 with nanoseconds) would overflow while being converted.
bool Representable(int64_t seconds) {
  using Tick = system_clock::duration;
  // With nanosecond ticks the clock's maximum is 9223372036 whole seconds, so the limit becomes
  // 9223372035, one second inside the range.
  const int64_t limit = std::chrono::duration_cast<std::chrono::seconds>(Tick::max()).count() - 1;
  return seconds >= -limit && seconds <= limit;
}

// Ties on time are broken by id, which makes the order definite. Load's sort and Add's binary
// search must both use this same order.
bool Earlier(const LocalNotification& a, const LocalNotification& b) {
  return a.when != b.when ? a.when < b.when : a.id < b.id;
}

// The schedule file: {"notifications": [{"id", "title", "body", "when" (seconds since 1970, UTC)}]}.
bool ParseSchedule(const std::string& text, std::vector<LocalNotification>& out, std::string& error) {
  json root;
  if (!ParseJson(text, root, error)) return false;
  if (!root.is_object() || !root.contains("notifications") || !root["notifications"].is_array())
    return error = "no \"notifications\" list", false;
  for (const json& entry : root["notifications"]) {
    // One entry of the wrong shape fails the whole file, unlike an out-of-range number below,
    // which costs only that entry. Entries already added to `out` stay there on failure, so the
    // caller must discard it.
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number_integer() || !entry.contains("title") ||
        !entry["title"].is_string() || !entry.contains("body") || !entry["body"].is_string() ||
        !entry.contains("when") || !entry["when"].is_number_integer())
      return error = "an entry lacks id, title, body or when", false;
    std::optional<int> id = JsonNumber<int>(entry["id"]);
    std::optional<int64_t> when = JsonNumber<int64_t>(entry["when"]);
    if (!id || !when || !Representable(*when)) {
      // One entry we cannot have written is dropped; the others still fire.
      Log::Warning("local notifications: an entry's id " + entry["id"].dump() + " or time " + entry["when"].dump() +
                   " is out of range; dropped");
      continue;
    }
    out.push_back({*id, entry["title"].get<std::string>(), entry["body"].get<std::string>(), FromSeconds(*when)});
  }
  return true;
}
}  // namespace

DesktopLocalNotifications::DesktopLocalNotifications(std::string dataDir, Clock clock)
    : path_((std::filesystem::path(dataDir) / kFileName).string()),
      clock_(clock ? std::move(clock) : Clock([] { return system_clock::now(); })) {
  // Load has to come first, since ShowDue looks only at pending_. Banners queued here get their
  // start time at the first PlatformFrame.
  Load();
  ShowDue();
}

void DesktopLocalNotifications::Load() {
  pending_.clear();
  FileRead read = FileIO::Read(path_);
  // No file is the normal first run: an empty schedule, with no warning.
  if (read.status == ReadStatus::Missing) return;
  std::string error = read.error;
  std::vector<LocalNotification> loaded;
  if (read.ok() && ParseSchedule(read.bytes, loaded, error)) {
    pending_ = std::move(loaded);
    // The file's order is not relied on. ShowDue stops at the first entry that is not due, so an
    // unsorted list would hold back reminders behind a later one.
    std::stable_sort(pending_.begin(), pending_.end(), Earlier);
    return;
  }
  if (!read.ok()) {
    // Unreadable (permissions, an I/O error) is not damaged: left as it is, and not written over.
    keepFile_ = true;
    Log::Warning("local notifications: the schedule " + path_ + " cannot be read (" + error +
                 "); starting with none and leaving the file as it is");
    return;
  }
  std::string aside;
  // A damaged file is moved away before a later Save writes to the same path. keepFile_ stays
  // false here, so saving goes on as usual.
  FileResult kept = FileIO::KeepAside(path_, &aside);
  Log::Warning("local notifications: the schedule " + path_ + " cannot be read (" + error + "); " +
               (kept ? "kept as " + aside : "it could not be put aside: " + kept.error) + "; starting with none");
}

bool DesktopLocalNotifications::Save() {
  json list = json::array();
  for (const LocalNotification& n : pending_)
    list.push_back({{"id", n.id}, {"title", n.title}, {"body", n.body}, {"when", ToSeconds(n.when)}});
  json root = {{"notifications", list}};
  // keepFile_ is not cleared again, so nothing is written for the rest of the run. Reminders still
  // fire from memory, but Add returns false.
  if (keepFile_) return false;
  if (FileResult written = FileIO::WriteAtomic(path_, root.dump(2) + "\n"); !written) {
    Log::Error("local notifications: cannot write the schedule: " + written.error);
    return false;
  }
  return true;
}

bool DesktopLocalNotifications::Add(int id, std::string title, std::string body, system_clock::time_point when) {
  // An id names at most one reminder added here: adding it again replaces the old text and time.
  std::erase_if(pending_, [id](const LocalNotification& n) { return n.id == id; });
  LocalNotification note{id, std::move(title), std::move(body), when};
  // Inserting at the upper bound keeps pending_ sorted without a full sort. A time already past is
  // accepted and shown at the next ShowDue.
  pending_.insert(std::upper_bound(pending_.begin(), pending_.end(), note, Earlier), note);
  Log::Debug("local notification " + std::to_string(id) + " scheduled for " + std::to_string(ToSeconds(when)));
  // False means the schedule was not stored; the reminder is still pending in memory for this run.
  return Save();
}

void DesktopLocalNotifications::CancelAll() {
  // Banners already queued are not touched and still play out.
  pending_.clear();
  Save();
}

void DesktopLocalNotifications::ShowDue() {
  system_clock::time_point now = clock_();
  // Since pending_ is sorted, the due reminders form a prefix. With times 10, 20 and 30 and the
  // clock at 20, due becomes 2, because a time equal to now counts.
  size_t due = 0;
  while (due < pending_.size() && pending_[due].when <= now) ++due;
  if (due == 0) return;
  for (size_t i = 0; i < due; ++i) {
    const LocalNotification& n = pending_[i];
    Log::Info("notification: " + n.title + " | " + n.body);
    // A start of -1 marks a banner that is still waiting; PlatformFrame gives it a real time once
    // it is at the front.
    banners_.push_back({n, -1, {}, {}});
  }
  // Shown means gone: a restart must not show them again.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(due));
  Save();
}

void DesktopLocalNotifications::PlatformFrame() {
  ShowDue();
  double now = Time::unscaledTimeAsDouble();
  while (!banners_.empty()) {
    Banner& front = banners_.front();
    if (front.start < 0) front.start = now;
    // The small tolerance lets a banner end on the intended frame when rounding leaves the sum a
    // hair above now.
    if (now + 1e-9 < front.start + kBannerSeconds) break;
    double end = front.start + kBannerSeconds;
    banners_.pop_front();
    // The next banner starts when the last one ended, not now, so a long frame does not stretch
    // the queue. With two banners, the first started at 10, a frame at 15 leaves the second with
    // start 14, and a frame at 19 removes both.
    if (!banners_.empty()) banners_.front().start = end;
  }
}

std::optional<LocalNotification> DesktopLocalNotifications::VisibleBanner() const {
  if (banners_.empty() || banners_.front().start < 0) return std::nullopt;
  return banners_.front().note;
}

void DesktopLocalNotifications::PlatformDraw(RenderContext& context) {
  if (banners_.empty() || banners_.front().start < 0 || !context.device() || !context.text()) return;
  Banner& b = banners_.front();
  RenderDevice& device = *context.device();
  double now = Time::unscaledTimeAsDouble();
  // Fades in over 0.25 s and out over the last 0.4 s, with the smaller ramp winning. At 0.1 s
  // alpha is 0.4, at 3.8 s it is 0.5, and in between it is clamped to 1.
  float alpha = static_cast<float>(
      std::clamp(std::min((now - b.start) / 0.25, (b.start + kBannerSeconds - now) / 0.4), 0.0, 1.0));
  if (alpha <= 0) return;
  const float s = OverlayScale(device.Width(), device.Height());
  // Text wraps at 80% of the screen width or 900 scaled units, whichever is less: at scale 1 a
  // 1000-pixel screen gives 800, a 1920-pixel one 900.
  const int wrap = static_cast<int>(std::min(device.Width() * 0.8f, 900 * s));
  const std::string language = OverlayLanguage("");
  auto px = [s](int reference) { return std::max(10, static_cast<int>(std::lround(reference * s))); };
  Vector2 titleSize = b.title.Prepare(*context.text(), b.note.title,
                                      {px(30), true, Color::white(), wrap, TextAlign::Left, language});
  Vector2 bodySize = b.body.Prepare(*context.text(), b.note.body,
                                    {px(28), false, Color(0.9f, 0.9f, 0.92f, 1), wrap, TextAlign::Left, language});
  // The gap is added only when title and body both have height, so a banner with one text stays
  // evenly padded.
  const float pad = 24 * s, gap = titleSize.y > 0 && bodySize.y > 0 ? 8 * s : 0;
  float width = std::max(titleSize.x, bodySize.x) + 2 * pad;
  float height = titleSize.y + gap + bodySize.y + 2 * pad;
  Rect box{std::round((device.Width() - width) / 2), std::round(24 * s), std::round(width), std::round(height)};
  FillRoundedRect(device, box, 20 * s, Color(0.16f, 0.16f, 0.18f, 0.94f * alpha));
  b.title.Draw(context, {box.x + pad, box.y + pad}, alpha);
  b.body.Draw(context, {box.x + pad, box.y + pad + titleSize.y + gap}, alpha);
}

}  // namespace engine
