/*
 * Feeds version records and content lists to QBPatcherDataParsor as text and checks what they
 * leave behind: static container members, log lines, alerts and sent events. Records go through
 * ParsorTest::Parse, which makes a new parser for the given app version and runs its routine; most
 * list cases call CreateCdnDataList on a parser of their own. Because the container is static,
 * later runs in a test see what earlier ones stored, and the cases on unreadable lists rely on
 * that.
 */
#include "app/util/patcher/qb_patcher_data_parsor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/util/patcher/qb_patch_data_container.h"
#include "app/util/patcher/qb_patcher_local_file_manager.h"
#include "engine/core/application.h"
#include "tests/app/util/patcher/patcher_test_support.h"

namespace Quorbel::Util::Patcher::testing {
namespace {

using nlohmann::json;
using C = QBPatchDataContainer;

// A version record with one event, whose update block the cases replace.
json Record(const json& appInfo) {
  // The outer "version" is a whole number that ends up in nAppVersion, while the one inside
  // app_info is a string compared with the app's version. The explicit json::array keeps the
  // single event in an array, with the inner pair as its object.
  return json{{"app_info", appInfo},
              {"listdata", {{"url", "http://127.0.0.1:9/cdn/list_data.json"}}},
              {"event", json::array({{{"event_id", "e1"}}})},
              {"notice", "server notice"},
              {"version", 7}};
}

class ParsorTest : public PatcherTest {
 protected:
  void SetUp() override {
    PatcherTest::SetUp();
    SetOnline(false);  // the content list comes from its cached copy
  }
  // The result is true for a record that the parser rejects as well, so callers have to look at
  // the container, the log or the alerts to learn the outcome. The parser stays in the member
  // after the run, where a test can still read it.
  bool Parse(const std::string& appVersion, const std::string& text) {
    parsor = std::make_unique<QBPatcherDataParsor>(appVersion);
    return Run(parsor->ParsingPathcerDataFromText(text));
  }
  std::unique_ptr<QBPatcherDataParsor> parsor;
};

struct UpdateCase {
  const char* name;
  const char* appVersion;
  json appInfo;
  bool popup;
  const char* message;
  std::vector<std::string> buttons;
};

// An alert needs a server major above the app's, and then either force_update 1 or a notice with
// text in it. App 2.9 against 3.0 compares 2 with 3 and asks; 3.0 against 3.5 compares 3 with 3
// and stays silent even when forced. In the forced case Cancel is gone, which leaves OK as the
// only answer.
TEST_F(ParsorTest, TheUpdateCheckComparesMajorVersionsOnly) {
  const UpdateCase cases[] = {
      {"older major with a notice", "2.9", {{"version", "3.0"}, {"force_update", 0}, {"notice", "New!"}}, true, "New!",
       {"OK", "Cancel"}},
      {"same major, newer minor", "3.0", {{"version", "3.5"}, {"force_update", 1}, {"notice", "x"}}, false, "", {}},
      {"comma-separated 10,2 is major 10", "9.9", {{"version", "10,2"}, {"force_update", 0}, {"notice", "n"}}, true, "n",
       {"OK", "Cancel"}},
      {"app 10.0 against 10,2", "10.0", {{"version", "10,2"}, {"force_update", 1}, {"notice", "n"}}, false, "", {}},
      {"newer app", "4.1", {{"version", "3.0"}, {"force_update", 1}}, false, "", {}},
      {"force without a notice: confirm only", "1.0", {{"version", "2.0"}, {"force_update", 1}}, true, "", {"OK"}},
      {"force 0 and an empty notice", "1.0", {{"version", "2.0"}, {"force_update", 0}, {"notice", ""}}, false, "", {}},
      {"force 0 and no notice", "1.0", {{"version", "2.0"}, {"force_update", 0}}, false, "", {}},
      {"app version 1.2.3 counts by its first part", "1.2.3", {{"version", "2.0"}, {"force_update", 0}, {"notice", "u"}},
       true, "u", {"OK", "Cancel"}},
      {"an app version that is no number shows nothing", "beta", {{"version", "2.0"}, {"force_update", 1}}, false, "", {}},
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = fakes.dialogs->alerts().size();
    ASSERT_TRUE(Parse(c.appVersion, Record(c.appInfo).dump()));
    ASSERT_EQ(fakes.dialogs->alerts().size(), before + (c.popup ? 1 : 0));
    if (!c.popup) continue;
    const engine::AlertRecord& alert = fakes.dialogs->alerts().back();
    EXPECT_EQ(alert.title, "Notice");
    EXPECT_EQ(alert.message, c.message);
    EXPECT_EQ(alert.buttons, c.buttons);
    fakes.dialogs->PressBack();  // close it for the next case
  }
}

TEST_F(ParsorTest, ConfirmingTheForcedUpdateOpensTheStoreAndQuits) {
  ASSERT_TRUE(Parse("1.0", Record({{"version", "2.0"}, {"force_update", 1}}).dump()));
  EXPECT_FALSE(engine::Application::IsQuitting());  // start-up goes on behind the popup
  ASSERT_TRUE(fakes.dialogs->Press(0));
  StepFrames(1);
  EXPECT_EQ(fakes.urls->opened(), std::vector<std::string>{"itms-apps://itunes.apple.com/app/id6470000001"});
  EXPECT_TRUE(engine::Application::IsQuitting());
  EXPECT_EQ(SentCount("patcher_update"), 1);
  EXPECT_EQ(SentField("patcher_update", "button"), "ok");
}

TEST_F(ParsorTest, TheStoreLinkFollowsThePlatformAndStore) {
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  EXPECT_EQ(QBPatcherDataParsor::StoreLink(), "market://details?id=net.quorbel.tideletplay");
  engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(QBPatcherDataParsor::StoreLink(), "itms-apps://itunes.apple.com/app/id6470000001");
}

// Index 0 is OK and index 1 is Cancel, which is reported as "close". Unlike the forced popup,
// neither answer quits the app.
TEST_F(ParsorTest, ThePlainUpdatePopupReportsEachAnswer) {
  for (int button : {0, 1}) {
    sent.clear();
    ASSERT_TRUE(Parse("1.0", Record({{"version", "2.0"}, {"force_update", 0}, {"notice", "Try the new one"}}).dump()));
    ASSERT_TRUE(fakes.dialogs->Press(button));
    StepFrames(1);
    EXPECT_EQ(SentField("patcher_update", "button"), button == 0 ? "ok" : "close");
    EXPECT_FALSE(engine::Application::IsQuitting());
  }
}

TEST_F(ParsorTest, TheRecordFillsTheContainerInItsMembers) {
  ASSERT_TRUE(Parse("1.0", Record({{"version", "1.0"}, {"force_update", 0}}).dump()));
  // Asserted first, because the lines below dereference the container's members.
  ASSERT_TRUE(C::isValidPatchData());
  EXPECT_EQ((*C::joAppInfo)["version"], "1.0");
  EXPECT_EQ((*C::joCdnListData)["url"], "http://127.0.0.1:9/cdn/list_data.json");
  ASSERT_EQ(C::joEventListData->size(), 1u);
  EXPECT_EQ((*C::joEventListData)[0]["event_id"], "e1");
  EXPECT_EQ(C::strAppNotice, "server notice");
  EXPECT_EQ(C::nAppVersion, 7);
  ASSERT_NE(parsor->joAppVersionFile, nullptr);
}

TEST_F(ParsorTest, AnUnreadableRecordStopsWithALogLineAndKeepsTheContainer) {
  json noEvent = Record({{"version", "2.0"}, {"force_update", 1}});
  noEvent.erase("event");
  json noForce = Record({{"version", "2.0"}});
  json textVersion = Record({{"version", "2.0"}, {"force_update", 1}});
  textVersion["version"] = "7";
  json numberAppVersion = Record({{"version", 2.0}, {"force_update", 1}});
  json hugeVersion = Record({{"version", "2.0"}, {"force_update", 1}});
  // 2 to the power of 32 needs 33 bits, so a cut to 32 bits would turn it into 0 rather than fail.
  hugeVersion["version"] = 4294967296;
  // The last text is well-formed JSON: 200 balanced brackets inside an object make 201 levels, so
  // only the depth limit of 128 can reject it.
  const struct {
    std::string text;
    const char* logged;
  } cases[] = {
      {"", "[Exception] version text is invailable"},
      {"{\"app_info\": ", "[Exception] version text is not valid JSON"},
      {"[1, 2]", "[Exception] the version record is not a JSON object"},
      {noEvent.dump(), "[Exception] version record: no \"event\""},
      {noForce.dump(), "[Exception] version record: app_info: no \"force_update\""},
      {textVersion.dump(), "[Exception] version record: \"version\" is not a whole number"},
      {numberAppVersion.dump(), "[Exception] version record: app_info: \"version\" is not a string"},
      {hugeVersion.dump(), "[Exception] version record: \"version\" is out of range"},
      {"{\"app_info\": " + std::string(200, '[') + std::string(200, ']') + "}",
       "[Exception] version text is nested deeper than 128 levels"},
  };
  // The record without an event still carries version 7 and a forced update to 2.0, so a stored 1
  // and an empty alert list show that the record is checked before anything is stored or shown.
  // Each case has its own message, so a line left by an earlier case cannot pass for a later one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    ASSERT_TRUE(Parse("1.0", c.text));
    EXPECT_TRUE(log().Contains(c.logged));
    EXPECT_FALSE(C::isValidPatchData());
    EXPECT_EQ(C::nAppVersion, 1);
    EXPECT_TRUE(fakes.dialogs->alerts().empty());
  }
}

// A content-list element for `id` in `lang`.
json Album(int id, const char* lang, const char* checksum = "v1") {
  // The size is 1000 plus the id, so id 101 gives 1101. The url depends on the id alone, so the
  // same video in two languages differs only in language and checksum.
  return {{"album_item_id", id},
          {"lang", lang},
          {"data", {{"size", 1000 + id}, {"checksum", checksum}, {"url", "http://h/cdn/videos/" + std::to_string(id) + ".mp4"}}}};
}

json List(json albums) { return {{"data", {{"album_list", std::move(albums)}}}}; }

TEST_F(ParsorTest, TheContentListKeepsEachEntryInListOrder) {
  QBPatcherDataParsor reader("1.0");
  ASSERT_TRUE(Run(reader.CreateCdnDataList(List({Album(101, "EN", "a1"), Album(101, "KO", "b2")}).dump())));
  ASSERT_TRUE(C::lstDLCInfo.has_value());
  const std::vector<QBDLCInfo> expected = {{101, 1101, "EN", "a1", "http://h/cdn/videos/101.mp4"},
                                           {101, 1101, "KO", "b2", "http://h/cdn/videos/101.mp4"}};
  EXPECT_EQ(*C::lstDLCInfo, expected);
}

// A readable list is stored first, so there is something to lose. Reading is all or nothing: with
// a good entry 108 followed by one lacking a checksum, the error names index 1 and 108 is not kept
// either. A list with no albums also changes nothing rather than emptying the entries.
TEST_F(ParsorTest, AListThatCannotBeReadLeavesTheEntriesAsTheyWere) {
  QBPatcherDataParsor reader("1.0");
  ASSERT_TRUE(Run(reader.CreateCdnDataList(List({Album(105, "KO")}).dump())));
  const std::vector<QBDLCInfo> kept = *C::lstDLCInfo;
  json noChecksum = Album(106, "EN");
  noChecksum["data"].erase("checksum");
  json negativeSize = Album(107, "EN");
  negativeSize["data"]["size"] = -5;
  const struct {
    std::string text;
    const char* logged;  // "" when nothing is logged
  } cases[] = {
      {List(json::array()).dump(), ""},
      {json{{"data", json::object()}}.dump(), ""},
      {"", "[Exception] content list text is empty"},
      {"not json", "[Exception] content list is not valid JSON"},
      {json{{"album_list", json::array()}}.dump(), "[Exception] content list: no \"data\" object"},
      {List({Album(108, "EN"), noChecksum}).dump(), "[Exception] content list: album_list[1]: no \"checksum\""},
      {List({negativeSize}).dump(), "[Exception] content list: album_list[0]: \"data\".\"size\" is not a byte count"},
      {"{\"data\": " + std::string(200, '[') + std::string(200, ']') + "}",
       "[Exception] content list is nested deeper than 128 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(Run(reader.CreateCdnDataList(c.text)));
    if (*c.logged) {
      EXPECT_TRUE(log().Contains(c.logged));
    }
    EXPECT_EQ(*C::lstDLCInfo, kept);
  }
}

TEST_F(ParsorTest, TheContentListComesFromTheCacheOfflineAndFromTheServerOnline) {
  // The single entry with checksum "cached" can only come from this file, which marks the source
  // of the first parse.
  WriteWhole(LocalFile(QBPatcherLocalFileManager::cdnListFileName), List({Album(110, "KO", "cached")}).dump());
  ASSERT_TRUE(Parse("1.0", Record({{"version", "1.0"}, {"force_update", 0}}).dump()));
  ASSERT_TRUE(C::lstDLCInfo.has_value());
  EXPECT_EQ(C::lstDLCInfo->front().checksum, "cached");

  StartServer();
  SetOnline(true);
  json record = Record({{"version", "1.0"}, {"force_update", 0}});
  record["listdata"]["url"] = server->base() + "/cdn/list_data.json";
  ASSERT_TRUE(Parse("1.0", record.dump()));
  ASSERT_TRUE(C::lstDLCInfo.has_value());
  int koreanAndEnglish = 0;
  // Each comparison adds 0 or 1, and entries in other languages add nothing: 10 videos in 2
  // languages give 20.
  for (const QBDLCInfo& info : *C::lstDLCInfo) koreanAndEnglish += info.contentsLanguage == "KO" || info.contentsLanguage == "EN";
  EXPECT_EQ(koreanAndEnglish, 20);  // videos 101 to 110 in both
  // The download also replaces the cached copy, which held one entry before.
  EXPECT_EQ(json::parse(ReadWhole(LocalFile(QBPatcherLocalFileManager::cdnListFileName)))["data"]["album_list"].size(),
            C::lstDLCInfo->size());
}

// The two readers part ways on a comma: "10,2" is 10 for the server but no version for the app.
// Outer spaces are ignored by both, and a text that does not start with a number, such as "v2.0",
// gives no value instead of 0.
TEST(VersionNumbers, MajorVersionsOfServerAndApp) {
  const struct {
    const char* text;
    std::optional<int> server, app;
  } cases[] = {
      {"3.0", 3, 3}, {"10,2", 10, std::nullopt}, {"2.9", 2, 2}, {"7", 7, 7}, {" 4.1 ", 4, 4},
      {"1.2.3", 1, 1}, {"", std::nullopt, std::nullopt}, {"v2.0", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QBPatcherDataParsor::ServerMajorVersion(c.text), c.server) << c.text;
    EXPECT_EQ(QBPatcherDataParsor::AppMajorVersion(c.text), c.app) << c.text;
  }
}

}  // namespace
}  // namespace Quorbel::Util::Patcher::testing
