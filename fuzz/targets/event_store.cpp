// The event log's store on disk: its small files, and the one-file
// failed-event form of earlier versions that it takes over. The first byte
// picks which: 0 a store file, 1 an old failed-event file; the rest is the
// file. What is taken over must read back from the store's own files.
#include <filesystem>

#include "app/util/event_log_store.h"
#include "fuzz/support/fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  if (size == 0) return 0;
  const fs::path folder = fuzz::TempDir() / "events";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::remove_all(fuzz::TempDir() / "events_refused", ec);
  fs::create_directories(folder);
  const std::string_view content = fuzz::Text(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    fuzz::WriteTemp("events/000000000001.json", content);
    Quorbel::Util::EventLogStore store(folder.string());
    std::vector<std::string> uids;
    for (const Quorbel::Util::QBEventLog& e : store.Oldest(100, 64 * 1024)) uids.push_back(e.uid);
    store.Forget(uids);
    (void)store.All();
  } else {
    const fs::path legacy = fuzz::WriteTemp("send_failed_event.json", content);
    Quorbel::Util::EventLogStore store(folder.string());
    const std::size_t taken = store.TakeOver(legacy.string());
    fuzz::Check(store.All().size() == taken, "every event taken over reads back from the store");
  }
  return 0;
}
