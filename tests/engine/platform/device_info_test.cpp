/*
 * Checks how the desktop build finds language, country, system version, free space and screen
 * size. Tables of cases cover the text parsing and the order of environment variables, while the
 * DesktopDeviceInfo tests ask the real Linux machine. Those tests also change the static state of
 * Screen and Application, so they reset it when done to keep it from leaking into other tests.
 */
#include "engine/platform/device_info.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/screen.h"
#include "engine/platform/desktop/desktop_device_info.h"
#include "tests/engine/platform/env_guard.h"

namespace engine {
namespace {

struct LocaleCase {
  const char* name;
  const char* language;
  const char* country;
};

class ParseLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(ParseLocaleTest, GivesLanguageAndCountry) {
  const LocaleCase& c = GetParam();
  EXPECT_EQ(ParseLocale(c.name), (LocaleCodes{c.language, c.country})) << "locale '" << c.name << "'";
}

// An encoding after the dot and a modifier after the @ are dropped, blanks are trimmed, either
// separator works and letter case is normalised. The country may be digits, as in es_419, but a
// script such as Hant is not taken for one and leaves it empty. C, POSIX, empty and malformed
// names fall back to en and US.
INSTANTIATE_TEST_SUITE_P(Names, ParseLocaleTest,
                         ::testing::Values(LocaleCase{"ko_KR.UTF-8", "ko", "KR"}, LocaleCase{"en_US", "en", "US"},
                                           LocaleCase{"ja_JP.eucJP", "ja", "JP"}, LocaleCase{"zh_TW", "zh", "TW"},
                                           LocaleCase{"sr_RS@latin", "sr", "RS"}, LocaleCase{"pt-BR", "pt", "BR"},
                                           LocaleCase{"EN_gb", "en", "GB"}, LocaleCase{"es_419", "es", "419"},
                                           LocaleCase{"fil_PH", "fil", "PH"}, LocaleCase{"de", "de", ""},
                                           LocaleCase{"de.UTF-8", "de", ""}, LocaleCase{"zh_Hant_TW", "zh", ""},
                                           LocaleCase{" fr_FR.UTF-8\n", "fr", "FR"}, LocaleCase{"C", "en", "US"},
                                           LocaleCase{"C.UTF-8", "en", "US"}, LocaleCase{"POSIX", "en", "US"},
                                           LocaleCase{"", "en", "US"}, LocaleCase{"123", "en", "US"},
                                           LocaleCase{"x_YZ", "en", "US"}));

// A null means the variable is not set at all, which is kept apart from one set to an empty
// string.
struct EnvCase {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  const char* language;
};

class LocaleFromEnvironmentTest : public ::testing::TestWithParam<EnvCase> {};

TEST_P(LocaleFromEnvironmentTest, TakesTheFirstSetVariable) {
  const EnvCase& c = GetParam();
  test::EnvGuard env;
  auto set = [&env](const char* name, const char* value) {
    env.Set(name, value ? std::optional<std::string>(value) : std::nullopt);
  };
  set("LC_ALL", c.lcAll);
  set("LC_MESSAGES", c.lcMessages);
  set("LANG", c.lang);
  EXPECT_EQ(LocaleFromEnvironment().language, c.language);
}

// LC_ALL goes before LC_MESSAGES, and that before LANG. The third row shows that an empty variable
// is passed over like an unset one: LC_ALL is "", so de comes from LC_MESSAGES.
INSTANTIATE_TEST_SUITE_P(Precedence, LocaleFromEnvironmentTest,
                         ::testing::Values(EnvCase{nullptr, nullptr, "ko_KR.UTF-8", "ko"},
                                           EnvCase{"ja_JP.UTF-8", "de_DE", "ko_KR.UTF-8", "ja"},
                                           EnvCase{"", "de_DE.UTF-8", "ko_KR.UTF-8", "de"},
                                           EnvCase{nullptr, nullptr, nullptr, "en"},
                                           EnvCase{nullptr, nullptr, "C", "en"}));

// Only the leading digits and dots of the release survive, and a trailing dot goes too: "6.1."
// gives "6.1". A release that does not start with a digit gives an empty number, and an empty
// system name reads as unknown.
TEST(OsVersionText, KeepsTheNumericRelease) {
  EXPECT_EQ(OsVersionText("Linux", "6.1.0-18-amd64"), "Linux 6.1.0");
  EXPECT_EQ(OsVersionText("Linux", "5.15.0"), "Linux 5.15.0");
  EXPECT_EQ(OsVersionText("Linux", "6.1."), "Linux 6.1");
  EXPECT_EQ(OsVersionText("Linux", ""), "Linux");
  EXPECT_EQ(OsVersionText("", "6.1"), "unknown 6.1");
  EXPECT_EQ(ReleaseNumber("6.1.0-18-amd64"), "6.1.0");
  EXPECT_EQ(ReleaseNumber("rc1"), "");
}

TEST(DesktopDeviceInfo, AnswersFromTheMachine) {
  DesktopDeviceInfo info(LocaleCodes{"ko", "KR"});
  // Finding the text at position 0 means the version starts with it.
  EXPECT_EQ(info.OsVersion().rfind("Linux ", 0), 0u) << info.OsVersion();
  EXPECT_EQ(info.OsVersion(), "Linux " + info.OsRelease());
  EXPECT_FALSE(info.DeviceModel().empty()) << "the product name, else the architecture";

  auto free = info.FreeBytes(std::filesystem::temp_directory_path().string());
  ASSERT_TRUE(free.has_value());
  EXPECT_GT(*free, 0u);
  // A folder that cannot be looked up gives no value, which callers can tell apart from a full
  // disk with 0 bytes free.
  EXPECT_FALSE(info.FreeBytes("/no/such/folder/anywhere").has_value());
  EXPECT_FALSE(info.FreeBytes("").has_value());

  Screen::SetSize(1560, 720);
  Screen::SetDpi(160);
  ASSERT_TRUE(info.ScreenInches().has_value());
  EXPECT_NEAR(*info.ScreenInches(), 10.74, 0.01);  // hypot(1560, 720) / 160
  // With no known density the size in inches cannot be worked out, so the answer is empty instead
  // of a division by zero.
  Screen::SetDpi(0);
  EXPECT_FALSE(info.ScreenInches().has_value());
  Screen::Reset();
}

TEST(DesktopDeviceInfo, OverridesReachTheApplicationAndCanBeUndone) {
  Application::Reset();
  DesktopDeviceInfo info(LocaleCodes{"ko", "KR"});
  info.SetLanguageCode("ja");
  info.SetCountryCode("JP");
  EXPECT_EQ(info.LanguageCode(), "ja");
  EXPECT_EQ(info.CountryCode(), "JP");
  // Setting a code on the device info must also reach Application without a further call.
  EXPECT_EQ(Application::systemLanguageCode(), "ja");
  EXPECT_EQ(Application::systemCountryCode(), "JP");

  // An empty code removes the override, and both places return to the locale given to the
  // constructor, ko and KR.
  info.SetLanguageCode("");
  info.SetCountryCode("");
  EXPECT_EQ(info.LanguageCode(), "ko");
  EXPECT_EQ(Application::systemLanguageCode(), "ko");
  EXPECT_EQ(Application::systemCountryCode(), "KR");
  Application::Reset();
}

}  // namespace
}  // namespace engine
