// A headless engine for the patch run's tests: the shipped settings record,
// the fake dialogs and URL opener, web requests polled once a frame, the
// events the patch sends recorded instead of posted, and the bundled content
// server in-process on a fixtures folder of the test's choosing.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/util/patcher/qb_patcher_module.h"
#include "app/util/qb_application.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/server_settings.h"
#include "content_server.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/data/localization.h"
#include "engine/data/resources.h"
#include "engine/net/web_request_system.h"
#include "engine/platform/fake/fake_dialogs.h"
#include "engine/platform/fake/fake_url_opener.h"
#include "engine/platform/platform.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util::Patcher::testing {

namespace fs = std::filesystem;

inline const fs::path kAssets = fs::path(__FILE__).parent_path() / "../../../../assets";
inline const fs::path kFixtures = fs::path(__FILE__).parent_path() / "../../../../tools/content-server/fixtures";

struct SentEvent {
  std::string name;
  std::optional<EventData> data;
};

inline engine::Routine RecordEvent(std::vector<SentEvent>* sent, std::string name, std::optional<EventData> data) {
  sent->push_back({std::move(name), std::move(data)});
  co_return;
}

// Web requests move on once a frame, as the runtime does it.
class PollRequests : public engine::System {
 public:
  void Input() override { engine::WebRequestSystem::Instance().Poll(); }
};

inline std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteWhole(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

class PatcherTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    for (const char* name : {"TIDELET_SERVER", "TIDELET_CONTENT_SERVER", "TIDELET_TEST_SERVER",
                             "TIDELET_INTERNET_TEST_HOST", "TIDELET_TEST_MODE"})
      unsetenv(name);
    fakes = engine::Platform::InstallForTests(&engine());
    engine::Screen::SetSize(1560, 720);
    QBProjectAppSettings::RegisterLoader();
    engine::Resources::SetRoots({kAssets.string()});
    QBSettingAppInfomation::Reload();
    ASSERT_TRUE(engine::Localization::LoadText(
        R"({"fatal_failed_to_connect_to_server": {"en": "Cannot reach the server."},
            "alert_button_ok": {"en": "OK"}, "alert_button_cancel": {"en": "Cancel"}})",
        "patcher test table"));
    engine::Localization::SetLanguage("en");
    engine().AddSystem(&poll);
    owner = engine::GameObject::Create("patch owner")->AddComponent<engine::Component>();
    QBApplication::SetEventSender(
        [this](std::string name, std::optional<EventData> data) { return RecordEvent(&sent, std::move(name), std::move(data)); });
  }

  void TearDown() override {
    engine().RemoveSystem(&poll);
    if (server) server->Stop();
    engine::Localization::Clear();
    engine::Resources::Clear();
  }

  /// Starts the bundled server on `fixtures` and points the app's servers at it.
  void StartServer(const fs::path& fixtures = kFixtures, std::vector<std::string> faults = {}) {
    tools::ContentServerOptions options;
    options.fixturesDir = fixtures.string();
    options.faults = std::move(faults);
    server = std::make_unique<tools::ContentServer>(options);
    std::string error;
    ASSERT_TRUE(server->Start(error)) << error;
    PointAt(server->base());
  }

  void PointAt(const std::string& base) {
    ServerSettings::CommandLine flags;
    flags.server = base;
    ServerSettings::SetCommandLine(flags);
    QBSettingAppInfomation::Reload();
  }

  void SetOnline(bool online) {
    QBPatcherModule::SetNetworkTest([online] { return online; }, false);
  }

  /// Runs a routine on the owner to its end; false after 10 s of wall time.
  bool Run(engine::Routine routine) {
    engine::RoutineHandle handle = owner->StartRoutine(std::move(routine));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (handle.IsRunning()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      StepFrames(1);
      engine::WebRequestSystem::Instance().WaitAndPoll(2);
    }
    return true;
  }

  fs::path LocalFile(const char* name) const { return harness.dataDir() / "my_app_data" / name; }

  std::vector<std::string> SentNames() const {
    std::vector<std::string> names;
    for (const SentEvent& e : sent) names.push_back(e.name);
    return names;
  }

  /// How many events of that name were sent.
  int SentCount(const std::string& name) const {
    int n = 0;
    for (const SentEvent& e : sent) n += e.name == name;
    return n;
  }

  /// The value of the first field of the first event with that name, or "".
  std::string SentField(const std::string& name, const std::string& field) const {
    for (const SentEvent& e : sent)
      if (e.name == name && e.data)
        for (const auto& [key, value] : *e.data)
          if (key == field && std::holds_alternative<std::string>(value)) return std::get<std::string>(value);
    return "";
  }

  engine::FakePlatform fakes;
  PollRequests poll;
  engine::Component* owner = nullptr;
  std::vector<SentEvent> sent;
  std::unique_ptr<tools::ContentServer> server;
};

}  // namespace Quorbel::Util::Patcher::testing
