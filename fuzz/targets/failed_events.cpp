// The failed-event file: events the event log could not send, kept for the
// next try. What it reads is posted again, so the post body is built too.
#include <filesystem>

#include "app/util/qb_log_sender.h"
#include "engine/core/application.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool setUp = [] {
    fuzz::QuietLog();
    engine::Application::SetPersistentDataPath((fuzz::TempDir() / "data").string());
    return true;
  }();
  (void)setUp;
  const std::filesystem::path file = Quorbel::Util::QBLogSender::FailedEventFilePath();
  fuzz::WriteTemp(std::filesystem::relative(file, fuzz::TempDir()).string(), fuzz::Text(data, size));
  std::vector<Quorbel::Util::QBEventLog> events = Quorbel::Util::QBLogSender::ReadFailedEvents();
  if (!events.empty()) (void)Quorbel::Util::QBLogSender::BuildPostBody(Quorbel::Util::QBLogSender::UserData{}, events);
  return 0;
}
