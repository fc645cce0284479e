// Event popups: which events may show (dates, history, exposure counts,
// language, country, audience, installed apps, the first two hours, sign-in
// invitations), what a button press records, logs and opens, and how the two
// dialogs are drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/util/clock.h"
#include "app/util/eventpopup/qb_event_popup_condition_checker.h"
#include "app/util/eventpopup/qb_event_popup_history_file_manager.h"
#include "app/util/eventpopup/qb_event_popup_module.h"
#include "app/util/local_push.h"
#include "app/util/patcher/qb_patch_data_container.h"
#include "app/util/patcher/qb_patcher_local_file_manager.h"
#include "app/util/qb_application.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "engine/data/resources.h"
#include "engine/platform/fake/fake_device_info.h"
#include "engine/core/class_state.h"
#include "engine/core/file_io.h"
#include "engine/render/scene/sprite.h"
#include "engine/core/game_object.h"
#include "engine/data/player_prefs.h"
#include "engine/platform/fake/fake_dialogs.h"
#include "engine/platform/fake/fake_url_opener.h"
#include "engine/platform/platform.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util::EventPopup {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

struct SentLog {
  std::string name;
  EventData data;
};

// Fixture with a fixed clock, a Korean device in Korea and fake dialogs, URL opener and event
// sender. Event builds a record; Eligible asks the condition checker about it alone, while
// UseEvents and Screen run the whole module, after which PressAlert answers the dialog. What was
// logged is read from `sent`, what was opened from the fake opener, and what was remembered from
// History.
class EventPopupTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    fakes = engine::Platform::InstallForTests(&engine());
    SetNow(2024, 3, 9, 12, 0, 0);
    engine::Application::SetSystemLanguageCode("ko");
    fakes.device->SetCountryCode("KR");
    // A settings record with the app's own URL scheme.
    const std::filesystem::path assets = harness.dataDir() / "assets";
    std::filesystem::create_directories(assets);
    engine::FileIO::WriteAtomic((assets / "QBSettingAppInfo.json").string(),
                                std::string_view(R"({"AppURLScheme": "tideletplay://"})"));
    // The order counts: the record is on disk, its loader registered and the root folder set
    // before Reload looks for it. The in-app link tests need the scheme it holds.
    QBProjectAppSettings::RegisterLoader();
    engine::Resources::SetRoots({assets.string()});
    QBSettingAppInfomation::Reload();
    QBEventPopupModule::SetEventSender([this](const std::string& name, const EventData& data) {
      sent.push_back({name, data});
    });
  }
  // The clock reads the field through the lambda each time it is asked, so Advance or a plain
  // assignment to `now` moves the time without setting the clock again.
  void SetNow(int y, int mo, int d, int h, int mi, int s) { now = Clock::LocalDateTime(y, mo, d, h, mi, s); Clock::SetNow([this] { return now; }); }
  void Advance(std::chrono::seconds by) { now += by; }

  /// An alert event open from 2024-01-01 to 2025-01-01 unless `changes` says otherwise.
  static json Event(const std::string& id, json changes = json::object()) {
    json e = {{"event_id", id},
              {"start_date", "20240101000000"},
              {"end_date", "20250101000000"},
              {"url", "https://example.org/" + id},
              {"expose", {{"type", "times"}, {"value", 3}}},
              {"dialog", {{"type", "alert"}, {"title", "T"}, {"message", "M"}, {"ok_btn", "Go"}, {"close_btn", "No"}}}};
    // A merge patch combines objects key by key, replaces arrays whole and removes a key whose new
    // value is null. So {"start_date", nullptr} gives a record without a start date, and a patch
    // of "condition" adds that object to the rest.
    e.merge_patch(changes);
    return e;
  }
  void UseEvents(json list) {
    Patcher::QBPatchDataContainer::joEventListData = std::make_shared<const json>(std::move(list));
  }
  /// One screening, as the menu's first entry runs it.
  std::shared_ptr<QBEventPopupModule> Screen() {
    auto module = std::make_shared<QBEventPopupModule>();
    module->ShowPopup();
    StepFrames(2);
    return module;
  }
  // Asks the checker without running the module. The user data is made anew on each call, so
  // preferences changed between two calls count.
  bool Eligible(const json& record) {
    QBEventPopupInfo info(std::make_shared<const json>(record));
    QBEventPopupUserData user;
    QBEventPopupConditionChecker checker(info, user);
    return checker.IsValidShow();
  }
  // The fake keeps answered alerts in its list; a negative `pressed` marks one still waiting for a
  // button.
  int OpenAlerts() const {
    int n = 0;
    for (const auto& a : fakes.dialogs->alerts()) n += a.pressed < 0;
    return n;
  }
  /// Presses the open alert's OK (0) or close (1).
  void PressAlert(int button) {
    // ASSERT_ in a helper leaves only the helper. When no alert is open the test is marked as
    // failed but goes on.
    ASSERT_TRUE(fakes.dialogs->Press(button));
    StepFrames(1);
  }
  // Gives a null value when the file cannot be read. Looking up "event_history" in it then gives
  // null with size 0, so a size check fails in the normal way.
  json History() {
    engine::FileRead read = engine::FileIO::Read(QBEventPopupHistoryFileManager::FilePath());
    return read.ok() ? json::parse(read.bytes) : json();
  }
  std::string Sent(size_t i, const std::string& key) const {
    for (const auto& [k, v] : sent.at(i).data)
      if (k == key) return std::get<std::string>(v);
    return "<none>";
  }

  engine::FakePlatform fakes;
  Clock::TimePoint now;
  std::vector<SentLog> sent;
};

TEST_F(EventPopupTest, TheDateWindowIncludesItsStartAndExcludesItsEnd) {
  json e = Event("w", {{"start_date", "20240101000000"}, {"end_date", "20240102000000"}});
  struct Case {
    int day, hour, minute, second;
    bool shows;
  } cases[] = {{1, 0, 0, 0, true}, {1, 23, 59, 59, true}, {2, 0, 0, 0, false}, {31, 23, 59, 59, false}};
  for (const Case& c : cases) {
    SetNow(2024, 1, c.day, c.hour, c.minute, c.second);
    // Day 31 stands for the moment just before the window opens, the last second of 2023.
    if (c.day == 31) SetNow(2023, 12, 31, 23, 59, 59);
    EXPECT_EQ(Eligible(e), c.shows) << c.day << " " << c.hour;
  }
  struct Bad {
    json changes;
    bool shows;
  } bad[] = {{{{"start_date", nullptr}}, false},          // no start date: never
             {{{"end_date", "2025-01-01"}}, false},       // an end that does not parse hides it
             {{{"start_date", "garbage"}}, true},         // a start that does not parse holds nothing back
             {{{"start_date", "20240230000000"}}, true}};  // 30 February is no date either
  // The loop above left the clock in December 2023. Back inside the default window, only the
  // changed date can hide an event.
  SetNow(2024, 3, 9, 12, 0, 0);
  for (const Bad& b : bad) EXPECT_EQ(Eligible(Event("b", b.changes)), b.shows) << b.changes.dump();
}

TEST_F(EventPopupTest, LanguageListsCountTheirFirstTwoLetters) {
  struct Case {
    const char* device;
    json list;
    bool shows;
  } cases[] = {
      {"ko", json::array({"ko", "zh-Hant"}), true}, {"zh", json::array({"ko", "zh-Hant"}), true},
      {"en", json::array({"ko", "zh-Hant"}), false}, {"en", json::array({"e"}), true},  // unreadable: passes
      {"en", "en", true},                                                             // not a list: passes
      {"ja", json::array(), false},
  };
  // "zh" matches "zh-Hant" because two letters are compared. An empty list matches no one and
  // hides the event, whereas a list with an unreadable entry or a value that is no list is passed
  // over.
  for (const Case& c : cases) {
    engine::Application::SetSystemLanguageCode(c.device);
    EXPECT_EQ(Eligible(Event("l", {{"language", c.list}})), c.shows) << c.device << " " << c.list.dump();
  }
}

TEST_F(EventPopupTest, CountryAudienceAndInstalledAppConditions) {
  // The fake now reports the scheme "otherapp" as installed; "noapp" stays unknown and plays the
  // missing app.
  fakes.urls->SetHandled("otherapp", true);
  struct Case {
    const char* name;
    json condition;
    bool shows;
  } cases[] = {
      {"allowed wins over restricted", {{"allowed_country", {"KR"}}, {"restricted_country", {"KR"}}}, true},
      {"not allowed", {{"allowed_country", {"US", "JP"}}}, false},
      {"restricted", {{"restricted_country", {"KR"}}}, false},
      {"restricted elsewhere", {{"restricted_country", {"US"}}}, true},
      {"paid", {{"paid", "paid"}}, true},
      {"both", {{"paid", "both"}}, true},
      {"free", {{"paid", "free"}}, false},
      {"intalled and installed", {{"installed", "intalled"}, {"check_scheme", "otherapp://"}}, true},
      {"intalled, missing app", {{"installed", "intalled"}, {"check_scheme", "noapp://"}}, false},
      {"installed is no rule", {{"installed", "installed"}, {"check_scheme", "noapp://"}}, true},
      {"not, missing app", {{"installed", "not"}, {"check_scheme", "noapp://"}}, true},
      {"not, installed app", {{"installed", "not"}, {"check_scheme", "otherapp://"}}, false},
      {"no scheme", {{"installed", "intalled"}}, true},
  };
  // An allowed list decides alone: KR in both lists still shows. The app is required only under
  // the spelling "intalled"; with "installed" the event shows even though the app is missing.
  // Event records depend on that spelling, so it cannot be changed on one side only.
  for (const Case& c : cases) EXPECT_EQ(Eligible(Event("c", {{"condition", c.condition}})), c.shows) << c.name;
  // A condition that is not an object is judged without those checks.
  fakes.device->SetCountryCode("US");
  // The device is now in the US, so reading the array as a list of allowed countries would hide
  // the event. That it shows proves the array is ignored.
  EXPECT_TRUE(Eligible(Event("c", {{"condition", json::array({"KR"})}})));
}

TEST_F(EventPopupTest, NothingShowsInTheFirstTwoHoursUnlessInTestMode) {
  // The limit is exact: 119 minutes after the first opening hides the event and 120 shows it. A
  // first opening time that is no date holds nothing back.
  engine::PlayerPrefs::SetString(QBApplication::kFirstOpenTimeKey, LocalPush::FormatDate(now - 119min));
  EXPECT_FALSE(Eligible(Event("f")));
  engine::PlayerPrefs::SetString(QBApplication::kFirstOpenTimeKey, LocalPush::FormatDate(now - 120min));
  EXPECT_TRUE(Eligible(Event("f")));
  engine::PlayerPrefs::SetString(QBApplication::kFirstOpenTimeKey, "not a date");
  EXPECT_TRUE(Eligible(Event("f")));
}

TEST_F(EventPopupTest, SignInInvitationsAreForSignedOutUsersOnly) {
  // Nobody is ever signed in in this build, so both invitations pass; a
  // record without "url" is an error that ends the screening.
  EXPECT_TRUE(Eligible(Event("s", {{"url", "tideletplay://open?action=signuppopup"}})));
  EXPECT_TRUE(Eligible(Event("s", {{"url", "tideletplay://open?action=loginpopup"}})));
  // The null removes "url" from the first record. The second record is sound but comes after the
  // error, so it must not be shown either.
  UseEvents(json::array({Event("a", {{"url", nullptr}}), Event("b")}));
  auto module = Screen();
  EXPECT_TRUE(log().Contains("Parsing json error : url is null"));
  EXPECT_TRUE(module->lstEventPopup.empty());
  EXPECT_EQ(OpenAlerts(), 0);
}

TEST_F(EventPopupTest, TimesShowsThreeTimesAtLeastAnHourApart) {
  UseEvents(json::array({Event("t")}));
  int shown = 0;
  // The screenings fall at 0, 30, up to 330 minutes. The alert shows at 0, 60 and 120, taking the
  // count from 3 to 2, 1 and 0. From 180 on the hour has passed again, but no showings are left.
  for (int step = 0; step < 12; ++step) {  // every 30 minutes for six hours
    Screen();
    if (OpenAlerts() == 1) {
      ++shown;
      PressAlert(1);
    }
    Advance(30min);
  }
  EXPECT_EQ(shown, 3);
  json h = History()["event_history"];
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0]["event_id"], "t");
  EXPECT_EQ(h[0]["expose_value"], 0);
  // Plain json sorts its keys by name, so the order in which the file was written can be seen only
  // through ordered_json.
  const auto ordered = nlohmann::ordered_json::parse(engine::FileIO::Read(QBEventPopupHistoryFileManager::FilePath()).bytes);
  std::vector<std::string> keys;
  for (auto& [k, v] : ordered["event_history"][0].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"event_id", "next_time", "expose_value"}));
}

TEST_F(EventPopupTest, UntilOkComesBackAfterCloseAndNeverAfterOk) {
  UseEvents(json::array({Event("u", {{"expose", {{"type", "until_ok"}, {"value", 1}}}})}));
  Screen();
  ASSERT_EQ(OpenAlerts(), 1);
  PressAlert(1);  // close
  EXPECT_EQ(sent.at(0).name, "patcher_event");
  EXPECT_EQ(Sent(0, "button"), "close");
  EXPECT_TRUE(fakes.urls->opened().empty());
  EXPECT_EQ(History()["event_history"][0]["expose_value"], 1) << "close leaves the count";
  // Close leaves the count at 1, but the wait of an hour still applies: nothing at 59 minutes, the
  // alert again at 60.
  Advance(59min);
  Screen();
  EXPECT_EQ(OpenAlerts(), 0);
  Advance(1min);
  Screen();
  ASSERT_EQ(OpenAlerts(), 1);
  PressAlert(0);  // OK
  EXPECT_EQ(History()["event_history"][0]["expose_value"], 0);
  // After a whole day the hourly wait is long over and the event is still within its dates, so
  // only the count of 0 set by OK can keep it away.
  Advance(24h);
  Screen();
  EXPECT_EQ(OpenAlerts(), 0);
}

TEST_F(EventPopupTest, ExposureRulesOfTheOtherTypes) {
  struct Case {
    const char* name;
    json expose;
    std::vector<std::pair<int, bool>> minutesAndShows;  // screen after these minutes since the first showing
  } cases[] = {
      {"until_ok of value 0 shows once", {{"type", "until_ok"}, {"value", 0}}, {{0, true}, {61, false}, {600, false}}},
      {"period every three hours", {{"type", "period"}, {"value", 0}}, {{0, true}, {179, false}, {180, true}, {360, true}}},
      {"another type has no wait", {{"type", "always"}, {"value", 0}}, {{0, true}, {0, true}, {1, true}}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case its own event, so that the others' history does not count.
    UseEvents(json::array({Event("x" + std::to_string(index++), {{"expose", c.expose}})}));
    const Clock::TimePoint start = now;
    for (auto [minutes, shows] : c.minutesAndShows) {
      // Set from the start, not advanced from the last step, so the minutes in the table do not
      // add up: 360 is six hours after the first showing. The period event shows with a value of
      // 0, so the count does not limit that type, and an until_ok event of value 0 gets its one
      // showing because it has no history yet.
      now = start + std::chrono::minutes(minutes);
      Screen();
      EXPECT_EQ(OpenAlerts(), shows ? 1 : 0) << minutes;
      if (OpenAlerts() == 1) PressAlert(1);
    }
    now = start + 24h;
  }
}

TEST_F(EventPopupTest, OnlyTheFirstEligibleEventShowsAndFailedOnesKeepTheirHistory) {
  // "old" failed its checks and has a history; "gone" is no longer listed.
  engine::FileIO::WriteAtomic(QBEventPopupHistoryFileManager::FilePath(),
                              std::string_view(R"({"event_history": [
      {"event_id": "old", "next_time": "20990101000000", "expose_value": 2},
      {"event_id": "gone", "next_time": "20200101000000", "expose_value": 5}]})"));
  UseEvents(json::array({Event("old"), Event("first"), Event("second")}));
  auto module = Screen();
  // "old" still has two showings left but may not come back before 2099, so "first" is the first
  // that passes. "second" would pass too and has to wait for another screening.
  ASSERT_EQ(fakes.dialogs->alerts().size(), 1u);
  PressAlert(0);
  json h = History()["event_history"];
  // The event shown comes first, then the one that failed its checks, with its entry unchanged.
  // "gone" is dropped because the list no longer has it, and "second" gets no entry because it was
  // not shown.
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0]["event_id"], "first");
  // One showing used of three leaves 2, and the next may come an hour from now.
  EXPECT_EQ(h[0]["expose_value"], 2);
  EXPECT_EQ(h[0]["next_time"], LocalPush::FormatDate(now + 1h));
  EXPECT_EQ(h[1]["event_id"], "old");
  EXPECT_EQ(h[1]["next_time"], "20990101000000");
  EXPECT_EQ(fakes.urls->opened(), std::vector<std::string>{"https://example.org/first"});
  // OK sends two logs in this order: the press itself, then what was opened.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].name, "patcher_event_ok");
  EXPECT_EQ(Sent(1, "type"), "url");
}

TEST_F(EventPopupTest, NoHistoryFileMeansEveryExposureCheckPasses) {
  // Makes sure the case is what it claims to be. With no file at all even an event with a count of
  // 0 may show.
  EXPECT_EQ(engine::FileIO::Read(QBEventPopupHistoryFileManager::FilePath()).status, engine::ReadStatus::Missing);
  EXPECT_TRUE(Eligible(Event("n", {{"expose", {{"type", "times"}, {"value", 0}}}})));
}

TEST_F(EventPopupTest, ADamagedHistoryFileIsKeptAsideAndScreeningGoesOn) {
  const std::string path = QBEventPopupHistoryFileManager::FilePath();
  engine::FileIO::WriteAtomic(path, std::string_view("{\"event_history\": [oops"));
  UseEvents(json::array({Event("d")}));
  Screen();
  EXPECT_EQ(OpenAlerts(), 1);
  EXPECT_TRUE(log().Contains("cannot be read ("));  // the parser's own words follow
  // The damaged bytes are kept unchanged under the new name, so the original path is free for a
  // new history, which the last check reads after the alert is closed.
  EXPECT_EQ(engine::FileIO::Read(path + ".bad-1").bytes, "{\"event_history\": [oops");
  PressAlert(1);
  EXPECT_EQ(History()["event_history"][0]["event_id"], "d");
}

TEST_F(EventPopupTest, AlertWithoutCloseCaptionStillHasACancelButton) {
  json e = Event("a");
  e["dialog"].erase("close_btn");
  UseEvents(json::array({e}));
  Screen();
  ASSERT_EQ(fakes.dialogs->alerts().size(), 1u);
  const auto& alert = fakes.dialogs->alerts()[0];
  ASSERT_EQ(alert.buttons.size(), 2u);
  EXPECT_EQ(alert.buttons[0], "Go");
  // The fallback caption may be any text, so only its presence is checked. Pressing that button
  // must still be logged as "close".
  EXPECT_FALSE(alert.buttons[1].empty());
  PressAlert(1);
  EXPECT_EQ(Sent(0, "button"), "close");
}

TEST_F(EventPopupTest, OkOpensTheInstalledAppOrTheUrlAndInAppLinksOpenTheAccountPages) {
  struct Case {
    const char* name;
    json changes;
    bool appInstalled;
    std::vector<std::string> opened;
    const char* kind;  // "" when no patcher_event_ok is sent
  } cases[] = {
      {"installed app", {{"condition", {{"run_installed_app", 1}, {"check_scheme", "otherapp://run"}}}}, true,
       {"otherapp://run"}, "scheme"},
      {"app missing", {{"condition", {{"run_installed_app", 1}, {"check_scheme", "otherapp://run"}}}}, false,
       {"https://example.org/e"}, "url"},
      {"sign-up page", {{"url", "tideletplay://open?action=signuppopup"}}, false, {}, ""},
      {"empty url", {{"url", ""}}, false, {}, ""},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    // The fake opener keeps its list across the cases. The length before each case marks where
    // this case's own entries begin.
    const size_t openedBefore = fakes.urls->opened().size();
    fakes.urls->SetHandled("otherapp", c.appInstalled);
    // The opener hands over only the standard schemes and those it is told of.
    fakes.urls->SetAppSchemes({"otherapp", "tideletplay"});
    json event = Event("e" + std::to_string(index++), c.changes);
    // Event would make an address ending in the record's own id, such as e0 or e1, while the table
    // expects /e. A case that sets its own url, even an empty one, keeps it.
    if (!c.changes.contains("url")) event["url"] = "https://example.org/e";
    UseEvents(json::array({event}));
    Screen();
    ASSERT_EQ(OpenAlerts(), 1);
    PressAlert(0);
    std::vector<std::string> opened(fakes.urls->opened().begin() + static_cast<long>(openedBefore),
                                    fakes.urls->opened().end());
    EXPECT_EQ(opened, c.opened);
    ASSERT_GE(sent.size(), 1u);
    EXPECT_EQ(Sent(0, "button"), "ok");
    // The first log is the button press in every case. A second one follows only when something
    // was handed to the opener: "scheme" for the installed app, "url" for the web address. The
    // sign-up link and the empty url open nothing and so stay at one.
    if (*c.kind) {
      ASSERT_EQ(sent.size(), 2u);
      EXPECT_EQ(Sent(1, "type"), c.kind);
    } else {
      EXPECT_EQ(sent.size(), 1u);
    }
  }
  // The sign-up link carries the app's own scheme from the settings record, so it is handled
  // inside the app. The log line is its visible trace here.
  EXPECT_TRUE(log().Contains("account: sign-up page asked for"));
}

TEST_F(EventPopupTest, TheImagePopupPutsItsTouchAreasInPicturePixels) {
  auto draw = std::make_shared<QBEventPopupDraw>(std::make_shared<const json>(
      json{{"type", "image"}, {"ok_rect", {100, 50, 200, 80}}, {"close_rect", {560, 10, 60, 60}}}));
  engine::Image picture;
  picture.width = 640;
  picture.height = 400;
  picture.rgba.assign(640 * 400 * 4, 255);
  int okPresses = 0;
  draw->onClickPopup.push_back([&](bool isOK) { okPresses += isOK; });
  // Called directly with a ready sprite of 640 by 400, so the sizes checked below come from this
  // picture and the two rectangles alone.
  draw->BuildImagePopup(std::make_shared<engine::Sprite>(std::move(picture)));
  engine::GameObject* canvas = engine::GameObject::Find("PopupCanvas");
  ASSERT_NE(canvas, nullptr);
  auto* popup = canvas->transform()->Find("popup")->gameObject()->GetComponent<engine::ui::RectTransform>();
  EXPECT_EQ(popup->sizeDelta(), (engine::Vector2{640, 400}));
  auto* ok = popup->transform()->Find("ok")->gameObject()->GetComponent<engine::ui::RectTransform>();
  EXPECT_EQ(ok->sizeDelta(), (engine::Vector2{200, 80}));
  // The record gives x, y, width and height from the picture's upper left corner with y downwards.
  // UI positions grow upwards, so 50 pixels down becomes -50. This holds only with pivot and
  // anchor at the upper left, (0, 1), which the next checks pin down.
  EXPECT_EQ(ok->anchoredPosition(), (engine::Vector2{100, -50}));
  EXPECT_EQ(ok->pivot(), (engine::Vector2{0, 1}));
  EXPECT_EQ(ok->anchorMin(), (engine::Vector2{0, 1}));
  draw->OnOKBtn();
  draw->OnCloseBtn();  // a second press in the same moment counts once
  EXPECT_EQ(okPresses, 1);
  EXPECT_FALSE(canvas->activeSelf());
  // The canvas is hidden at once but destroyed later. After this step the pointer `canvas` is no
  // longer valid, so the check looks the object up again by name.
  AdvanceSeconds(0.6);
  EXPECT_EQ(engine::GameObject::Find("PopupCanvas"), nullptr);
}

}  // namespace
}  // namespace Quorbel::Util::EventPopup
