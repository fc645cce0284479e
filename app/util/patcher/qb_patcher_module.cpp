#include "app/util/patcher/qb_patcher_module.h"

#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "app/util/patcher/qb_patcher_data_parsor.h"
#include "app/util/patcher/qb_patcher_local_file_manager.h"
#include "app/util/qb_application.h"
#include "app/util/qb_native_popup_controller.h"
#include "engine/core/handover.h"
#include "app/util/qb_setting_app_infomation.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/net/reachability.h"
#include "engine/net/transport_policy.h"

namespace Quorbel::Util::Patcher {

std::string QBPatcherModule::strVersionFileText;

namespace {

struct NetworkTestState {
  std::function<bool()> test;
  bool offMainThread = true;
};

NetworkTestState& Test() {
  static NetworkTestState state;
  return state;
}

const bool registered [[maybe_unused]] = engine::ClassState::Register([] {
  QBPatcherModule::strVersionFileText.clear();
  Test() = NetworkTestState();
});

// The test in use. The host name is read here, on the main thread, so that a
// lookup on a thread of its own touches no class-wide state.
std::function<bool()> CurrentTest() {
  if (Test().test) return Test().test;
  std::string host = QBSettingAppInfomation::GetInternetTestHost();
  return [host] { return !host.empty() && engine::ResolveHost(host); };
}

}  // namespace

void QBPatcherModule::SetNetworkTest(std::function<bool()> test, bool offMainThread) {
  Test().test = std::move(test);
  Test().offMainThread = offMainThread;
}

bool QBPatcherModule::GetNetworkState() {
  try {
    return CurrentTest()();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("[Exception] network test: ") + e.what());
    return false;
  }
}

bool QBPatcherModule::IsEnableInternet() { return GetNetworkState(); }

engine::Routine QBPatcherModule::CorCheckInternet(std::shared_ptr<bool> available) {
  if (!Test().offMainThread) {
    *available = GetNetworkState();
    co_return;
  }
  // The thread owns what it touches, so a routine stopped mid-lookup (the
  // engine shutting down) leaves nothing dangling; the answer is dropped.
  auto answer = std::make_shared<std::atomic<int>>(-1);
  std::function<bool()> test = CurrentTest();
  // Heard of in the frame a recorded session heard of it (engine/core/handover.h).
  auto handover = std::make_shared<engine::Handover::Ticket>(engine::Handover::Begin("network_test"));
  try {
    std::thread([answer, test] {
      bool ok = false;
      try {
        ok = test();
      } catch (...) {
      }
      answer->store(ok ? 1 : 0);
    }).detach();
  } catch (const std::system_error& e) {
    engine::Log::Warning(std::string("network test on the main thread: ") + e.what());
    *available = GetNetworkState();
    co_return;
  }
  auto answered = [answer, handover] {
    return engine::Handover::Take(*handover, [answer] { return answer->load() >= 0; });
  };
  co_await engine::Until(answered);
  *available = answer->load() == 1;
}

engine::Routine QBPatcherModule::QBPatchInit() {
  co_await RunPatch();
  QBPatcherDataParsor parsor;
  co_await parsor.ParsingPathcerDataFromText(strVersionFileText);
}

engine::Routine QBPatcherModule::RunPatch() {
  const std::filesystem::path folder = QBPatcherLocalFileManager::localFolderPath();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) engine::Log::Error("[Exception] cannot make " + folder.string() + " - " + error.message());

  const std::string url = QBSettingAppInfomation::GetPatcherUrl();
  QBPatcherLocalFileManager manager(url, QBPatcherLocalFileManager::versionFileName);

  // First-start check: with neither network nor a cached record the app has
  // nothing to show from the server, so it offers to quit. The run goes on
  // behind the popup.
  auto internet = std::make_shared<bool>(false);
  co_await CorCheckInternet(internet);
  if (!*internet && !std::filesystem::exists(manager.localFileInfo, error)) {
    QBApplication::StartEventLog("patcher_error", EventData{{"msg", std::string("first_connection_failed")}});
    QBNativePopupController::ShowPopupNormal("", "fatal_failed_to_connect_to_server", [] {
      engine::Log::Info("patcher: quit after the connection failure");
      engine::Application::Quit();
    });
  }

  co_await CorCheckInternet(internet);
  if (*internet) {
    engine::Log::Debug("patcher: fetching the version record from " + engine::RedactUrl(url));
    co_await manager.RunLocalFileUpdate();
  } else {
    engine::Log::Info("patcher: offline, using the cached version record");
    manager.ReadLocalFile();
  }
  strVersionFileText = manager.GetLocalFileText();
}

}  // namespace Quorbel::Util::Patcher
