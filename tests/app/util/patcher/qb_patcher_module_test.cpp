/*
 * Drives the whole start-up patch, QBPatchInit, with a local server, a failing one or none, and
 * checks the container, the cached files, the alerts and the sent events. A reachable server fills
 * the cached files and an offline start reads them back, so tests with several starts keep the
 * files and call C::Clear to empty the static container in between. The run finishes even when the
 * network fails, so the outcome has to be read from what it leaves behind.
 */
#include "app/util/patcher/qb_patcher_module.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/util/patcher/qb_patch_data_container.h"
#include "app/util/patcher/qb_patcher_local_file_manager.h"
#include "engine/core/application.h"
#include "tests/app/util/patcher/patcher_test_support.h"

namespace Quorbel::Util::Patcher::testing {
namespace {

using nlohmann::json;
using C = QBPatchDataContainer;
using M = QBPatcherLocalFileManager;

class PatchRunTest : public PatcherTest {
 protected:
  bool Patch() { return Run(QBPatcherModule::QBPatchInit()); }
  std::string CachedVersion() const { return ReadWhole(LocalFile(M::versionFileName)); }
};

TEST_F(PatchRunTest, AnOnlineStartCachesBothFilesAndFillsTheContainer) {
  StartServer();
  SetOnline(true);
  ASSERT_TRUE(Patch());
  ASSERT_TRUE(C::isValidPatchData());
  EXPECT_EQ(C::joEventListData->size(), 11u);  // the phone record's events, one per popup rule
  ASSERT_TRUE(C::lstDLCInfo.has_value());
  EXPECT_EQ(json::parse(CachedVersion())["notice"], "local content server, phone record");
  EXPECT_TRUE(fs::exists(LocalFile(M::cdnListFileName)));
  EXPECT_TRUE(fakes.dialogs->alerts().empty());
  EXPECT_EQ(SentCount("patcher_error"), 0);
}

TEST_F(PatchRunTest, AFirstStartOfflineOffersToQuitAndGoesOn) {
  SetOnline(false);
  ASSERT_TRUE(Patch());  // the run does not wait for the popup
  ASSERT_EQ(fakes.dialogs->alerts().size(), 1u);
  EXPECT_EQ(fakes.dialogs->alerts()[0].title, "");
  EXPECT_EQ(fakes.dialogs->alerts()[0].message, "Cannot reach the server.");
  EXPECT_EQ(fakes.dialogs->alerts()[0].buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(SentCount("patcher_error"), 1);
  EXPECT_EQ(SentField("patcher_error", "msg"), "first_connection_failed");
  // With neither a server nor a cached file the parser is handed empty text, which is where this
  // line comes from.
  EXPECT_TRUE(log().Contains("[Exception] version text is invailable"));
  EXPECT_FALSE(C::isValidPatchData());
  EXPECT_FALSE(engine::Application::IsQuitting());
  // The quit takes effect in the press itself, with no frame in between.
  ASSERT_TRUE(fakes.dialogs->Press(0));
  EXPECT_TRUE(engine::Application::IsQuitting());
}

TEST_F(PatchRunTest, ASecondStartOfflineUsesBothCachedFiles) {
  StartServer();
  SetOnline(true);
  ASSERT_TRUE(Patch());
  const std::vector<QBDLCInfo> online = *C::lstDLCInfo;
  server->Stop();
  // Empties the static container, so what is there after the second run must come from the files.
  C::Clear();
  SetOnline(false);
  ASSERT_TRUE(Patch());
  EXPECT_TRUE(fakes.dialogs->alerts().empty());
  ASSERT_TRUE(C::isValidPatchData());
  EXPECT_EQ(C::strAppNotice, "local content server, phone record");
  ASSERT_TRUE(C::lstDLCInfo.has_value());
  EXPECT_EQ(*C::lstDLCInfo, online);
  EXPECT_EQ(SentCount("patcher_error"), 0);
}

TEST_F(PatchRunTest, AServerErrorKeepsTheCachedFilesForTheNextOfflineStart) {
  StartServer();
  SetOnline(true);
  ASSERT_TRUE(Patch());
  server->Stop();
  C::Clear();

  // The first fault stops the version file; the second lets it through and stops the content list,
  // so each file is tested as the one that must survive.
  const struct {
    const char* fault;
    const char* keptFile;  // the file whose download failed
  } cases[] = {{"/app/version=status:500", M::versionFileName}, {"/cdn/list_data.json=status:503", M::cdnListFileName}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    sent.clear();
    const std::string kept = ReadWhole(LocalFile(c.keptFile));
    StartServer(kFixtures, {c.fault});
    ASSERT_TRUE(Patch());
    EXPECT_EQ(ReadWhole(LocalFile(c.keptFile)), kept);
    EXPECT_EQ(SentField("patcher_error", "msg"), "onFileReceived:HTTPRequestCallNone");
    EXPECT_TRUE(log().Contains("[Exception] Network error while request version file - "));
    server->Stop();
  }
  C::Clear();
  SetOnline(false);
  ASSERT_TRUE(Patch());
  EXPECT_TRUE(C::isValidPatchData());
  EXPECT_TRUE(C::lstDLCInfo.has_value());
}

TEST_F(PatchRunTest, TheLocalDataFolderExistsWhenEveryNetworkStepFails) {
  const struct {
    const char* name;
    bool online;  // what the internet test says
  } cases[] = {{"offline", false}, {"online but no server", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The run of the previous case has created the folder again, so it is removed for each case.
    fs::remove_all(harness.dataDir() / "my_app_data");
    PointAt("http://127.0.0.1:9");  // nothing listens on the discard port
    SetOnline(c.online);
    ASSERT_TRUE(Patch());
    EXPECT_TRUE(fs::is_directory(harness.dataDir() / "my_app_data"));
    EXPECT_FALSE(fs::exists(LocalFile(M::versionFileName)));
  }
}

TEST_F(PatchRunTest, TheHostLookupRunsOffTheMainThreadAndItsAnswerReachesTheRun) {
  std::promise<void> release;
  // A shared future can be waited on more than once, which the two lookups need: the first blocks
  // until the value is set, the second passes straight through.
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> lookups = 0;
  QBPatcherModule::SetNetworkTest(
      [released, &lookups] {
        ++lookups;
        released.wait();
        return false;
      },
      true);
  // Started by hand instead of through Patch(), since the run has to be looked at while it still
  // waits.
  engine::RoutineHandle run = owner->StartRoutine(QBPatcherModule::QBPatchInit());
  // Both loops share these ten seconds, so a run that does not end fails an expectation instead of
  // looping forever.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (lookups.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(lookups.load(), 1);
  StepFrames(30);  // frames go on while the lookup hangs
  EXPECT_TRUE(run.IsRunning());
  EXPECT_TRUE(fakes.dialogs->alerts().empty());
  release.set_value();
  while (run.IsRunning() && std::chrono::steady_clock::now() < deadline) {
    StepFrames(1);
    std::this_thread::yield();
  }
  EXPECT_FALSE(run.IsRunning());
  EXPECT_EQ(lookups.load(), 2);  // the first-start check and the download step
  // Two failed lookups still lead to one alert.
  EXPECT_EQ(fakes.dialogs->alerts().size(), 1u);
}

TEST_F(PatchRunTest, TheInternetTestLooksUpTheConfiguredHost) {
  // nullptr takes away the substitute answer, so the real lookup runs. Only the host name counts;
  // nothing has to listen on the port.
  QBPatcherModule::SetNetworkTest(nullptr, false);
  PointAt("http://127.0.0.1:9");  // a loopback server: the test looks up "localhost"
  EXPECT_TRUE(QBPatcherModule::IsEnableInternet());
}

}  // namespace
}  // namespace Quorbel::Util::Patcher::testing
