// The desktop platform's own files in the data folder. The first byte picks
// the file, the rest is its content:
//   0 the reminder schedule (local notifications), 1 the remote values,
//   2 the messaging record.
#include <filesystem>

#include "engine/platform/desktop/desktop_local_notifications.h"
#include "engine/platform/desktop/desktop_messaging.h"
#include "engine/platform/desktop/desktop_remote_config.h"
#include "engine/platform/platform.h"
#include "fuzz/support/fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  if (size == 0) return 0;
  const fs::path folder = fuzz::TempDir() / "platform";
  std::error_code ec;
  fs::remove_all(folder, ec);
  const std::string_view content = fuzz::Text(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      fuzz::WriteTemp(std::string("platform/") + engine::DesktopLocalNotifications::kFileName, content);
      // A clock at a fixed instant: what is due shows, the rest stays pending.
      const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
      engine::DesktopLocalNotifications notes(folder.string(), [now] { return now; });
      for (const engine::LocalNotification& n : notes.Pending())
        fuzz::Check(n.when > now, "what is still pending lies in the future");
      break;
    }
    case 1: {
      fuzz::WriteTemp(std::string("platform/") + engine::DesktopRemoteConfig::kFileName, content);
      engine::DesktopRemoteConfig config(folder.string());
      config.Fetch(nullptr);
      engine::Platform::Queue().RunPending();
      break;
    }
    case 2: {
      fuzz::WriteTemp(std::string("platform/") + engine::DesktopMessaging::kFileName, content);
      engine::DesktopMessaging messaging(folder.string());
      engine::Platform::Queue().RunPending();
      break;
    }
  }
  return 0;
}
