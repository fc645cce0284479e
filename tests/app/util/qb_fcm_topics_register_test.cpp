/*
 * Checks how a device's language, country and time zone become an ordered list of messaging
 * topics, and how that list is kept in step with the messaging service. The topic and key builders
 * are called directly. The update tests put a saved list into the player preferences, run the
 * update routine over a number of frames, then compare the calls made to the fake messaging
 * service with the list saved afterwards. The last test follows a messaging token into the
 * registration record, the request and the log.
 */
#include "app/util/qb_fcm_topics_register.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/util/clock.h"
#include "app/util/qb_application.h"
#include "app/util/qb_setting_app_infomation.h"
#include "engine/data/player_prefs.h"
#include "engine/platform/fake/fake_device_info.h"
#include "engine/platform/fake/fake_messaging.h"
#include "engine/platform/platform.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

using Topics = std::vector<std::string>;

// One device and the topics it should get. The offset is in seconds from UTC, negative to the
// west, and the language may be a bare code or carry script and region parts.
struct TopicCase {
  const char* name;
  const char* language;
  const char* country;
  long offset;
  Topics expected;  // without the app id and paid-user topics, which always end the set
};

class TopicSetTest : public ::testing::TestWithParam<TopicCase> {};

// The vectors are compared whole, so the order of the topics counts as much as their presence.
TEST_P(TopicSetTest, FollowsLanguageCountryAndZone) {
  const TopicCase& c = GetParam();
  Topics expected = c.expected;
  expected.push_back("qb_appid_net.example.app");
  expected.push_back("qb_paid_user");
  EXPECT_EQ(QBFCMTopicsRegister::MakeTopics(c.language, c.country, c.offset, "net.example.app"), expected);
}

constexpr long kHour = 3600;

// The zone topic holds whole hours, cut toward zero: 5 h 30 min is 19800 s and gives 5, while
// -12600 s is -3.5 h and gives -3, where rounding down would give -4. The old codes "iw" and "in"
// come out as "he" and "id". A language with a script part is joined to the country without that
// part, so "zh-Hant" in HK gives both "zh-Hant" and "zh-HK".
INSTANTIATE_TEST_SUITE_P(
    Devices, TopicSetTest,
    ::testing::Values(
        TopicCase{"KoreanInKorea", "ko", "KR", 9 * kHour, {"qb_lang_cjk", "qb_lang_ko", "qb_country_KR", "qb_tz_9"}},
        TopicCase{"EnglishInTheStates", "en", "US", -5 * kHour,
                  {"qb_lang_en-US", "qb_lang_en", "qb_country_US", "qb_tz_-5"}},
        TopicCase{"ChineseInTaiwan", "zh", "TW", 8 * kHour,
                  {"qb_lang_zh-Hant", "qb_lang_cjk", "qb_lang_zh-TW", "qb_lang_zh", "qb_country_TW", "qb_tz_8"}},
        TopicCase{"ChineseInSingapore", "zh", "SG", 8 * kHour,
                  {"qb_lang_zh-Hans", "qb_lang_cjk", "qb_lang_zh-SG", "qb_lang_zh", "qb_country_etc",
                   "qb_country_SG", "qb_tz_8"}},
        TopicCase{"OldHebrewCode", "iw", "IL", 2 * kHour, {"qb_lang_etc", "qb_lang_he", "qb_country_etc", "qb_country_IL", "qb_tz_2"}},
        TopicCase{"BritishEnglish", "en-GB", "GB", 0, {"qb_lang_en-GB", "qb_lang_en", "qb_country_GB", "qb_tz_0"}},
        TopicCase{"HindiHalfHourZone", "hi", "IN", 5 * kHour + 1800, {"qb_lang_hi", "qb_country_IN", "qb_tz_5"}},
        TopicCase{"NegativeHalfHourGoesTowardZero", "en", "CA", -3 * kHour - 1800,
                  {"qb_lang_en-CA", "qb_lang_en", "qb_country_etc", "qb_country_CA", "qb_tz_-3"}},
        TopicCase{"ScriptSubtag", "zh-Hant", "HK", 8 * kHour,
                  {"qb_lang_zh-Hant", "qb_lang_cjk", "qb_lang_zh-HK", "qb_lang_zh", "qb_country_HK", "qb_tz_8"}},
        TopicCase{"ThreeParts", "zh-Hans-CN", "CN", 8 * kHour,
                  {"qb_lang_zh-Hans", "qb_lang_cjk", "qb_lang_zh-CN", "qb_lang_zh", "qb_country_CN", "qb_tz_8"}},
        TopicCase{"OldIndonesianCode", "in", "ID", 7 * kHour, {"qb_lang_id", "qb_country_ID", "qb_tz_7"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two digits are a minimum width, not a limit: 1 is padded to "01", while 123 keeps its three
// digits.
TEST(TopicKeyTest, AtLeastTwoDigits) {
  EXPECT_EQ(QBFCMTopicsRegister::TopicKey(1), "qb_topic_01");
  EXPECT_EQ(QBFCMTopicsRegister::TopicKey(10), "qb_topic_10");
  EXPECT_EQ(QBFCMTopicsRegister::TopicKey(123), "qb_topic_123");
}

class TopicUpdateTest : public engine::testing::EngineTest {
 protected:
  // The fakes go in before the application is initialised, and RunUpdate() needs the application
  // instance to start its routine on. The language and country set here must match the ones
  // Current() passes to MakeTopics.
  void SetUp() override {
    fakes = engine::Platform::InstallForTests(&engine());
    fakes.device->SetLanguageCode("ko");
    fakes.device->SetCountryCode("KR");
    QBApplication::InitApplication();
  }
  // Writes a list the way the update expects to find it: keys numbered from 1, plus the count.
  // Keys past the new count are not removed.
  void Save(const Topics& topics) {
    for (size_t i = 0; i < topics.size(); ++i)
      engine::PlayerPrefs::SetString(QBFCMTopicsRegister::TopicKey(static_cast<int>(i) + 1), topics[i]);
    engine::PlayerPrefs::SetInt(QBFCMTopicsRegister::kTopicCountKey, static_cast<int>(topics.size()));
  }
  // Reads only as many keys as the stored count names, so a leftover key beyond it does not show
  // up in the result.
  Topics Saved() {
    Topics out;
    int n = engine::PlayerPrefs::GetInt(QBFCMTopicsRegister::kTopicCountKey);
    for (int i = 1; i <= n; ++i) out.push_back(engine::PlayerPrefs::GetString(QBFCMTopicsRegister::TopicKey(i)));
    return out;
  }
  // The update is a routine that advances with the frames, so its calls and saved topics are
  // looked at only after these 60.
  void RunUpdate() {
    QBApplication::Instance()->StartRoutine(QBFCMTopicsRegister::InitSubscriptTopics());
    StepFrames(60);
  }
  // Takes the zone offset from the clock instead of a fixed number, so the expected set holds in
  // whatever zone the tests run.
  Topics Current() {
    return QBFCMTopicsRegister::MakeTopics("ko", "KR", Clock::UtcOffsetSeconds(Clock::Now()),
                                           QBSettingAppInfomation::GetAppId());
  }
  engine::FakePlatform fakes;
};

TEST_F(TopicUpdateTest, OnlyTheDifferenceIsCalledAndTheNewSetIsSavedJoinersFirst) {
  Topics now = Current();
  // Saved: the current set but for one topic that left, and without one that joined.
  Topics saved(now.begin() + 1, now.end());
  // The saved list now has one topic too many (qb_tz_99) and lacks now[0]; the topics in both
  // lists must cause no call.
  saved.insert(saved.begin(), "qb_tz_99");
  Save(saved);
  RunUpdate();
  // The removal comes before the subscription, and nothing else is called.
  EXPECT_EQ(fakes.messaging->calls(), (std::vector<std::string>{"unsubscribe qb_tz_99", "subscribe " + now[0]}));
  Topics expected{now[0]};
  expected.insert(expected.end(), now.begin() + 1, now.end());
  EXPECT_EQ(Saved(), expected);
  // Saved() stops at the count, so a key written past the end would go unnoticed without this
  // check.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(QBFCMTopicsRegister::TopicKey(static_cast<int>(expected.size()) + 1)));
  EXPECT_TRUE(log().Contains("Unsubscribe topic : qb_tz_99"));
  EXPECT_TRUE(log().Contains("Subscribe topic : " + now[0]));
}

TEST_F(TopicUpdateTest, FailuresAreTriedAgainAtTheNextUpdate) {
  Topics now = Current();
  // None of the current topics is saved, so all of them are joiners and the one saved topic has to
  // leave.
  Save({"qb_country_XX"});
  fakes.messaging->SetFailing("qb_country_XX", "service unavailable");
  fakes.messaging->SetFailing(now[1], "quota");
  RunUpdate();
  EXPECT_TRUE(log().Contains("Failed unregister topic : service unavailable"));
  EXPECT_TRUE(log().Contains("Failed register topic : quota"));
  Topics saved = Saved();
  // The failed subscription is not saved; the failed removal stays saved.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), now[1]), 0);
  // A topic whose removal failed goes after the current ones. The size works out as the current
  // set, less the one that failed to subscribe, plus this one.
  EXPECT_EQ(saved.back(), "qb_country_XX");
  EXPECT_EQ(saved.size(), now.size());

  // The next run: both are tried again and succeed.
  fakes.messaging->ClearFailing("qb_country_XX");
  fakes.messaging->ClearFailing(now[1]);
  // The fake keeps its calls from the first run, so the second run's calls are those after this
  // position.
  const size_t before = fakes.messaging->calls().size();
  RunUpdate();
  std::vector<std::string> again(fakes.messaging->calls().begin() + static_cast<long>(before),
                                 fakes.messaging->calls().end());
  EXPECT_EQ(again, (std::vector<std::string>{"unsubscribe qb_country_XX", "subscribe " + now[1]}));
  // Only the retried topic is a joiner this time, so it moves to the front and the others follow
  // in their former order.
  Topics expected{now[1]};
  for (const std::string& t : now)
    if (t != now[1]) expected.push_back(t);
  EXPECT_EQ(Saved(), expected);
}

TEST_F(TopicUpdateTest, RegistrationWaitsForTheTokenAndRunsOnce) {
  EXPECT_TRUE(QBFCMTopicsRegister::userInfoText().empty());
  QBFCMTopicsRegister::OnTokenReceived("token-1");
  ASSERT_FALSE(QBFCMTopicsRegister::userInfoText().empty());
  // An ordered parse keeps the keys as they were written; a plain json object would sort them and
  // hide a change of order.
  nlohmann::ordered_json record = nlohmann::ordered_json::parse(QBFCMTopicsRegister::userInfoText());
  std::vector<std::string> keys;
  for (auto& [k, v] : record.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"method", "appname", "appversion", "deviceuid", "devicetoken",
                                            "devicename", "devicemodel", "deviceversion", "language", "timezone",
                                            "country", "status"}));
  EXPECT_EQ(record["devicetoken"], "token-1");
  // The device reports "KR", but the record carries the country in lower case.
  EXPECT_EQ(record["country"], "kr");
  EXPECT_EQ(record["language"], "ko");
  EXPECT_TRUE(record["timezone"].is_number_integer());
  EXPECT_TRUE(log().Contains("request url : " + QBFCMTopicsRegister::RegistrationUrl()));
  EXPECT_FALSE(log().Contains("token-1")) << "the messaging token is never logged";
  EXPECT_TRUE(log().Contains("\"devicetoken\": \"(not logged)\""));
  EXPECT_NE(QBFCMTopicsRegister::RegistrationUrl().find("/subscribe/"), std::string::npos);

  // A second token replaces the stored token only: the record still holds token-1 and no second
  // request is logged.
  const std::string first = QBFCMTopicsRegister::userInfoText();
  QBFCMTopicsRegister::OnTokenReceived("token-2");
  EXPECT_EQ(QBFCMTopicsRegister::userInfoText(), first) << "the record is built once a run";
  EXPECT_EQ(QBFCMTopicsRegister::deviceTokekn(), "token-2");
  EXPECT_EQ(log().Count("request url : "), 1);
}

}  // namespace
}  // namespace Quorbel::Util
