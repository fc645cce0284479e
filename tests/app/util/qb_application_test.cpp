// The application services: the work of the first and later starts (events,
// reminders, first-open marks), the choice of implementation, the desktop's
// answers (storage rule, test mode, launch URL) and the device facts.
#include "app/util/qb_application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_setup.h"
#include "app/util/local_push.h"
#include "app/util/qb_desktop_application.h"
#include "app/util/qb_editor_application.h"
#include "app/util/qb_native_manager.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/server_settings.h"
#include "engine/core/application.h"
#include "engine/data/localization.h"
#include "engine/data/player_prefs.h"
#include "engine/data/resources.h"
#include "engine/platform/fake/fake_device_info.h"
#include "engine/platform/fake/fake_dialogs.h"
#include "engine/platform/fake/fake_launch_links.h"
#include "engine/platform/fake/fake_local_notifications.h"
#include "engine/platform/fake/fake_permissions.h"
#include "engine/platform/fake/fake_url_opener.h"
#include "engine/platform/platform.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

// A fixed zone without a time-zone database, so dates print the same everywhere.
class FixedZone {
 public:
  explicit FixedZone(const char* zone) {
    // Copied into a string because the pointer from getenv may no longer be valid after setenv
    // changes the variable.
    if (const char* tz = std::getenv("TZ")) old_ = tz;
    setenv("TZ", zone, 1);
    // The C library keeps the zone it has already parsed, so tzset is needed after each change of
    // TZ, here and in the destructor.
    tzset();
  }
  ~FixedZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set at all. That differs from TZ set to an empty string, so the
  // destructor removes the variable in the first case and writes the string back in the second.
  std::optional<std::string> old_;
};

// Reminders that are kept until the failAt-th call, which fails.
class FailingNotifications : public engine::ILocalNotifications {
 public:
  // failAt counts from one: with 3, the first two calls succeed and the third fails.
  explicit FailingNotifications(int failAt) : failAt_(failAt) {}
  bool Add(int id, std::string title, std::string body, std::chrono::system_clock::time_point when) override {
    ++calls;
    // Just that one call fails; a later one would succeed again. A caller that carried on after
    // the failure would therefore show up in `calls`.
    return calls != failAt_;
  }
  void CancelAll() override {}
  std::vector<engine::LocalNotification> Pending() const override { return {}; }
  int calls = 0;

 private:
  int failAt_;
};

struct SentEvent {
  std::string name;
  // Empty when the event was sent without parameters, which the tests tell apart from an empty
  // parameter list.
  std::optional<EventData> data;
};

class ApplicationTest : public engine::testing::EngineTest {
 protected:
  // A member and not a local of SetUp, so the zone holds for the whole test and is put back after
  // TearDown. In POSIX notation the sign is reversed: KST-9 is nine hours ahead of UTC.
  FixedZone zone{"KST-9"};
  engine::FakePlatform fakes;
  std::vector<SentEvent> sent;

  void SetUp() override {
    fakes = engine::Platform::InstallForTests(&engine());
    // Must come before the localisation table is loaded, since the table is found through these
    // roots.
    engine::Resources::SetRoots(DefaultAssetRoots());
    QBProjectAppSettings::RegisterLoader();
    ASSERT_TRUE(engine::Localization::Load());
    engine::Localization::SetLanguage("ko");
    // The device language is separate from the localisation language set above. A test can change
    // one without the other, and the reminders depend on this one.
    engine::Application::SetSystemLanguageCode("ko");
    // Pins the moment of the first start. The expected reminder dates and the stored first-open
    // time are all derived from 10 March 2024, 15:20.
    Clock::SetNow([] { return Clock::LocalDateTime(2024, 3, 10, 15, 20, 0); });
    QBApplication::SetEventSender(
        [this](std::string name, std::optional<EventData> data) { return Record(std::move(name), std::move(data)); });
  }
  void TearDown() override {
    // These are shared by the whole process, so they are cleared to keep one test's tables and
    // assets out of the next.
    engine::Localization::Clear();
    engine::Resources::Clear();
  }

  // Takes its arguments by value because it is a coroutine: its frame holds its own copies, so
  // they stay valid even if the body runs after the caller's originals are gone.
  engine::Routine Record(std::string name, std::optional<EventData> data) {
    sent.push_back({std::move(name), std::move(data)});
    co_return;
  }
  static void SwitchTestModeOn() {
    ServerSettings::CommandLine flags;
    flags.testMode = true;
    ServerSettings::SetCommandLine(flags);
  }
  std::vector<std::string> SentNames() const {
    std::vector<std::string> names;
    for (const SentEvent& e : sent) names.push_back(e.name);
    return names;
  }
  /// The launch: the object is made, and it first starts in the next frame.
  QBApplication* Launch() {
    QBApplication::InitApplication();
    StepFrames(2);
    return QBApplication::Instance();
  }
};

TEST_F(ApplicationTest, FirstStartSchedulesTheFiveRemindersAtNineWithTheirTerms) {
  QBApplication* app = Launch();
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(log().Contains("Quorbel.Util.QBApplication is init."));

  struct Reminder {
    int id;
    int month, day;
    const char* term;
  };
  // The offsets are 1, 2, 3, 7 and 14 calendar days from 10 March, giving the 11th, 12th, 13th,
  // 17th and 24th. The 15:20 of the start does not carry over, as each one is due at 09:00.
  const Reminder expected[] = {{1, 3, 11, "local_noti_day1"},
                               {2, 3, 12, "local_noti_day2"},
                               {3, 3, 13, "local_noti_day3"},
                               {4, 3, 17, "local_noti_day7"},
                               {5, 3, 24, "local_noti_day14"}};
  const auto& added = fakes.notifications->added();
  // Fatal, because the loop below indexes both lists with the same counter.
  ASSERT_EQ(added.size(), std::size(expected));
  for (size_t i = 0; i < added.size(); ++i) {
    SCOPED_TRACE(expected[i].term);
    EXPECT_EQ(added[i].id, expected[i].id);
    EXPECT_EQ(added[i].when, Clock::LocalDateTime(2024, expected[i].month, expected[i].day, 9, 0, 0));
    EXPECT_EQ(added[i].body, engine::Localization::Get(expected[i].term, "ko"));
    // Guards the line above: if a lookup gave back the key for a missing term, both sides there
    // would be equal and the gap would go unnoticed.
    EXPECT_NE(added[i].body, expected[i].term) << "the table has the term";
    EXPECT_EQ(added[i].title, "Tidelet Play");
  }

  // The order counts as well: start_app goes out before ubid.
  ASSERT_EQ(SentNames(), (std::vector<std::string>{"start_app", "ubid"}));
  ASSERT_TRUE(sent[0].data.has_value());
  EXPECT_EQ(*sent[0].data, (EventData{{"pu", std::string("y")}}));
  EXPECT_FALSE(sent[1].data.has_value());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("isFirstOpenApp"), 1);
  // Year, month, day, hour, minute and second without separators, in local time, so 10 March 2024
  // 15:20:00 becomes 20240310152000.
  EXPECT_EQ(engine::PlayerPrefs::GetString("isFirstOpenAppTime"), "20240310152000");
}

TEST_F(ApplicationTest, ALaterStartSendsStartAppOnly) {
  // The marks have to be in place before Launch, because the start decides from them whether it is
  // the first one.
  engine::PlayerPrefs::SetInt("isFirstOpenApp", 1);
  engine::PlayerPrefs::SetString("isFirstOpenAppTime", "20240101080000");
  Launch();
  EXPECT_EQ(SentNames(), std::vector<std::string>{"start_app"});
  EXPECT_TRUE(fakes.notifications->added().empty());
  // The original time must survive; a start that wrote its marks again would leave 20240310152000
  // here.
  EXPECT_EQ(engine::PlayerPrefs::GetString("isFirstOpenAppTime"), "20240101080000");
}

TEST_F(ApplicationTest, AnUnusableDeviceLanguageSchedulesNothingButStillMarksTheFirstOpen) {
  // Replaces the "ko" from SetUp before the launch. The localisation language is still "ko", so it
  // is the device language that keeps the reminders from being scheduled.
  engine::Application::SetSystemLanguageCode("fr");
  Launch();
  EXPECT_TRUE(fakes.notifications->added().empty());
  EXPECT_EQ(SentNames(), (std::vector<std::string>{"start_app", "ubid"}));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("isFirstOpenApp"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetString("isFirstOpenAppTime"), "20240310152000");
}

TEST_F(ApplicationTest, AReminderThatFailsStopsTheLaterOnesAndTheMarksAreStillWritten) {
  auto owned = std::make_unique<FailingNotifications>(3);
  // Ownership passes to the platform on the next line, so a plain pointer is kept to read the call
  // count later. It is usable as long as the platform holds this object.
  FailingNotifications* notifications = owned.get();
  engine::Platform::SetNotifications(std::move(owned));
  Launch();
  EXPECT_EQ(notifications->calls, 3) << "the fourth and fifth are not tried";
  // The third reminder is the one for three days after 10 March, hence the 13th at 09:00.
  EXPECT_TRUE(log().Contains("the reminder of 20240313090000 could not be scheduled"));
  // Matched as written: the spelling has to agree with the text the application logs.
  EXPECT_TRUE(log().Contains("Faild register local notification"));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("isFirstOpenApp"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetString("isFirstOpenAppTime"), "20240310152000");
}

TEST_F(ApplicationTest, TheEditorStubAnswersFixedValuesAndSchedulesNothing) {
  // Has to be set before Launch, since the implementation is chosen while the application starts.
  QBApplication::SetUseEditorApplication(true);
  QBApplication* app = Launch();
  ASSERT_NE(dynamic_cast<QBEditorApplication*>(app->application), nullptr);
  IQBApplication& editor = *app->application;

  EXPECT_TRUE(fakes.notifications->added().empty());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("isFirstOpenApp"), 1);
  EXPECT_EQ(editor.GetDataPath(), "");
  EXPECT_TRUE(editor.IsTestMode());
  EXPECT_TRUE(editor.IsTestModeNonMessage());
  // The stub reports test mode silently, whereas the desktop implementation shows a toast for the
  // same question.
  EXPECT_TRUE(fakes.dialogs->toasts().empty());
  EXPECT_EQ(editor.GetDeeplinkURL(), "");
  // No real disk could pass the desktop rule with this size, so the stub evidently does not
  // measure anything.
  EXPECT_TRUE(editor.CheckAvailableStorageSpace(std::numeric_limits<uint64_t>::max()));
  // The camera is denied on the fake device, yet the stub must still report it as granted, which
  // shows that it does not ask the device.
  fakes.permissions->SetStatus(AndroidPermissionString::Camera, engine::PermissionStatus::Denied);
  int answers = 0;
  for (QBPermissionDefine kind : {QBPermissionDefine::Camera, QBPermissionDefine::Mic, QBPermissionDefine::Notification}) {
    EXPECT_TRUE(editor.IsPermission(kind));
    editor.PermissionCheck(kind, [&](bool) { ++answers; });
  }
  // Leaves time for a delayed callback before counting. The stub does not call back at all, so
  // code that waits for the answer of PermissionCheck does not continue under it.
  StepFrames(3);
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(fakes.permissions->requests().empty());
}

TEST_F(ApplicationTest, TheDesktopServicesAreTheDefault) {
  QBApplication* app = Launch();
  auto* desktop = dynamic_cast<QBDesktopApplication*>(app->application);
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(desktop->GetDataPath(), engine::Application::persistentDataPath() + "/DLC/gals/");
  EXPECT_EQ(desktop->GetNaviHeight(), 0);
}

TEST_F(ApplicationTest, AccountModuleFailureIsLoggedAndTheStartGoesOn) {
  QBApplication* app = Launch();
  // Installed after the launch, so the failure comes from the explicit InitSDK call below. That
  // call has to catch the exception itself, or the test would end there.
  QBApplication::SetAccountModuleStarter([] { throw std::runtime_error("no account service"); });
  app->InitSDK();
  EXPECT_TRUE(log().Contains("[Exception] no account service"));
}

struct StorageCase {
  const char* name;
  // Empty when the device cannot tell how much space is free, which counts as not enough.
  std::optional<uint64_t> freeBytes;
  uint64_t checkSize;
  bool fits;
};

class StorageRuleTest : public ApplicationTest, public ::testing::WithParamInterface<StorageCase> {};

TEST_P(StorageRuleTest, ASizeFitsWhenTwiceItIsLessThanTheFreeBytes) {
  const StorageCase& c = GetParam();
  fakes.device->freeBytes = c.freeBytes;
  QBDesktopApplication* desktop = QBDesktopApplication::Instance();
  EXPECT_EQ(desktop->CheckAvailableStorageSpace(c.checkSize), c.fits);
}

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
// The comparison is strict: 2 * 1000 < 2000 is false and 2 * 1000 < 2001 is true, and 0 < 0 is
// false on a full disk. For kMax / 2 + 1, which is 2^63, a plain 64-bit doubling would wrap to 0
// and seem to fit anywhere, so the check must not rely on it. kMax / 2 doubles to kMax - 1, which
// is still below kMax.
INSTANTIATE_TEST_SUITE_P(
    Cases, StorageRuleTest,
    ::testing::Values(StorageCase{"ExactlyTwiceIsNotEnough", 2000, 1000, false},
                      StorageCase{"OneByteMoreIsEnough", 2001, 1000, true},
                      StorageCase{"NothingFitsOnAFullDisk", 0, 0, false},
                      StorageCase{"UnknownFreeSpaceIsNotEnough", std::nullopt, 1, false},
                      StorageCase{"ADoubleBeyondSixtyFourBitsNeverFits", kMax, kMax / 2 + 1, false},
                      StorageCase{"TheLargestDoubleThatFits", kMax, kMax / 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplicationTest, TestModeFollowsTheSwitchAndOnlyIsTestModeSaysSo) {
  QBDesktopApplication* desktop = QBDesktopApplication::Instance();
  EXPECT_FALSE(desktop->IsTestMode());
  EXPECT_FALSE(desktop->IsTestModeNonMessage());
  EXPECT_TRUE(fakes.dialogs->toasts().empty());

  SwitchTestModeOn();
  EXPECT_TRUE(desktop->IsTestModeNonMessage());
  // Checked between the two questions, so that a toast shown by the silent one cannot be mistaken
  // for the one IsTestMode shows next.
  EXPECT_TRUE(fakes.dialogs->toasts().empty());
  EXPECT_TRUE(desktop->IsTestMode());
  ASSERT_EQ(fakes.dialogs->toasts().size(), 1u);
  EXPECT_EQ(fakes.dialogs->toasts()[0].text, "Test mode for Android.");
  EXPECT_FALSE(fakes.dialogs->toasts()[0].longDuration);
}

TEST_F(ApplicationTest, TheVersionRecordAddressAsksTheServicesForTestMode) {
  SwitchTestModeOn();
  Launch();
  const std::string url = QBSettingAppInfomation::GetPatcherUrl();
  // A search limited to position 0 gives 0 just when the address starts with the test server's
  // URL.
  EXPECT_EQ(url.rfind(QBSettingAppInfomation::Instance().patcherTestServerUrl, 0), 0u) << url;
  // Exactly one also means that the launch itself announces nothing.
  EXPECT_EQ(fakes.dialogs->toasts().size(), 1u) << "asked through IsTestMode, which announces it";
}

TEST_F(ApplicationTest, TheLaunchUrlIsReadAtStartAndWhenTheAppComesBack) {
  // Set before Launch, because the start reads the URL once and keeps it.
  fakes.launchLinks->SetLaunchUrl("tideletplay://open?content=bread");
  QBApplication* app = Launch();
  EXPECT_EQ(app->application->GetDeeplinkURL(), "tideletplay://open?content=bread");

  fakes.launchLinks->SetLaunchUrl("tideletplay://open?content=video");
  EXPECT_EQ(app->application->GetDeeplinkURL(), "tideletplay://open?content=bread") << "read again only on return";
  // Stands in for the user coming back to the app, which is what makes it read the URL again.
  QBDesktopApplication::Instance()->OnApplicationFocus(true);
  EXPECT_EQ(app->application->GetDeeplinkURL(), "tideletplay://open?content=video");
}

struct InstalledCase {
  const char* name;
  const char* url;
  bool handled;  // some program takes the scheme
  // Kept apart from `handled`: text without a scheme is not an installed app even when the fake
  // would handle one, as in NotAUrl.
  bool installed;
  bool opened;
};

class InstalledAppTest : public ApplicationTest, public ::testing::WithParamInterface<InstalledCase> {};

TEST_P(InstalledAppTest, AnAppCountsAsInstalledWhenItsSchemeIsHandled) {
  const InstalledCase& c = GetParam();
  fakes.urls->SetAppSchemes({"otherapp"});
  fakes.urls->SetHandled("otherapp", c.handled);
  // The plain question comes first, while nothing has been opened yet, so the next line can show
  // that it has no side effect.
  EXPECT_EQ(QBNativeManager::DetectAppInstalled(c.url), c.installed);
  EXPECT_TRUE(fakes.urls->opened().empty()) << "asking opens nothing";
  EXPECT_EQ(QBNativeManager::DetectAppInstalledAndOpen(c.url), c.opened);
  EXPECT_EQ(fakes.urls->opened().size(), c.opened ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstalledAppTest,
    ::testing::Values(InstalledCase{"HandledSchemeOpens", "otherapp://play", true, true, true},
                      InstalledCase{"UnhandledSchemeIsNotInstalled", "otherapp://play", false, false, false},
                      InstalledCase{"NotAUrl", "no scheme here", true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct DateCase {
  const char* text;
  bool valid;
};

TEST(LocalPushDateTest, OnlyFourteenDigitsOfARealMomentParse) {
  FixedZone zone("KST-9");
  // 2024 is a leap year and 2023 is not, so 29 February passes in the first and fails in the
  // second. Month 13 and hour 24 have the right length but name no real moment, and the last three
  // fail on length or on a character that is no digit.
  const DateCase cases[] = {{"20240311090000", true},  {"20240229235959", true},  {"20230229090000", false},
                            {"20241301090000", false}, {"20240311240000", false}, {"2024031109000", false},
                            {"2024031109000x", false}, {"", false}};
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<Clock::TimePoint> when = LocalPush::ParseDate(c.text);
    ASSERT_EQ(when.has_value(), c.valid);
    if (when) {
      // Formatting must give back the same digits, which also catches a parse that shifts the time
      // by the zone's offset.
      EXPECT_EQ(LocalPush::FormatDate(*when), c.text);
    }
  }
  // Past the clock's end (2262): the end itself, never an overflow.
  for (const char* late : {"99991231235959", "22630101000000"}) {
    SCOPED_TRACE(late);
    std::optional<Clock::TimePoint> when = LocalPush::ParseDate(late);
    ASSERT_TRUE(when.has_value());
    EXPECT_EQ(*when, Clock::TimePoint::max());
  }
  // Past the clock's range (it ends in 2262): the latest moment, so an event starting then never shows.
  EXPECT_EQ(LocalPush::ParseDate("24200101000000"), Clock::TimePoint::max());
}

TEST(LocalPushDateTest, ReminderDaysAreCalendarDaysAcrossTheEndOfSummerTime) {
  // Central Europe leaves summer time on 27 October 2024 at 03:00: that day
  // has 25 hours, so counting 24-hour steps from just after midnight would
  // land on the same date again.
  FixedZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  // Adding 24 hours to 00:30 summer time gives 23:30 winter time on the same 27 October, while the
  // next calendar day is the 28th.
  const Clock::TimePoint start = Clock::LocalDateTime(2024, 10, 27, 0, 30, 0);
  EXPECT_EQ(LocalPush::ReminderDate(start, 1), "20241028090000");
  // 27 + 14 = 41, less the 31 days of October, is 10 November.
  EXPECT_EQ(LocalPush::ReminderDate(start, 14), "20241110090000");
  EXPECT_EQ(LocalPush::ReminderDate(Clock::LocalDateTime(2024, 12, 31, 23, 59, 0), 1), "20250101090000");
}

}  // namespace
}  // namespace Quorbel::Util
