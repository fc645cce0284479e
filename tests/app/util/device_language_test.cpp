/*
 * Checks the mapping between device languages and folder codes in both directions, and the names
 * of the values. The forward tests run inside the engine because the value 42 is answered from the
 * system language, which they set through Application; reading a locale code and naming a value
 * need no engine. One table written out by hand serves both the forward loop and the way back, so
 * a change to the folder codes has to be made here too.
 */
#include "app/util/device_language.h"

#include <gtest/gtest.h>

#include "app/util/qb_language_manager.h"
#include "engine/core/application.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

// The folder code of every value 0..41, written out on its own so that a slip
// in the table (a shifted row, "ro" for Romanian) shows.
constexpr const char* kExpectedCodes[42] = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi",
    "fr", "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl",
    "pt", "rm", "ru", "en", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", "zh", "zh",
};

class LanguageCodeTest : public engine::testing::EngineTest {};

TEST_F(LanguageCodeTest, EveryValueHasItsFolderCode) {
  // With a Korean device, a value that wrongly fell back to the device language would give "ko",
  // which is right for row 23 alone.
  engine::Application::SetSystemLanguageCode("ko");
  for (int value = 0; value < 42; ++value) {
    auto language = static_cast<DeviceLanguage>(value);
    EXPECT_EQ(QBLanguageManager::GetLanguageCode(language), kExpectedCodes[value]) << "value " << value;
    ASSERT_NE(FindDeviceLanguage(language), nullptr);
    EXPECT_EQ(FindDeviceLanguage(language)->language, language) << "row " << value << " is out of place";
  }
}

TEST_F(LanguageCodeTest, NoneReportedIsTheDeviceLanguageAndOutsideTheTableIsEnglish) {
  struct Case {
    const char* device;
    int value;
    const char* code;
  };
  // The value 42 follows the device, and an unknown or empty device code gives English. The values
  // 43, 100 and -1 are tried on a Korean device, so that "en" there cannot have come from the
  // device.
  const Case cases[] = {
      {"ja", 42, "ja"}, {"ro", 42, "rm"},  {"zh-TW", 42, "zh"}, {"xx", 42, "en"}, {"", 42, "en"},
      {"ko", 43, "en"}, {"ko", 100, "en"}, {"ko", -1, "en"},
  };
  for (const Case& c : cases) {
    engine::Application::SetSystemLanguageCode(c.device);
    EXPECT_EQ(QBLanguageManager::GetLanguageCode(static_cast<DeviceLanguage>(c.value)), c.code)
        << "device '" << c.device << "', value " << c.value;
  }
}

TEST(DeviceLanguageFromCode, ReadsLocaleCodes) {
  struct Case {
    const char* code;
    DeviceLanguage language;
  };
  // Letter case, the separator (hyphen or underscore) and an encoding suffix make no difference.
  // For Chinese the region or script picks the variant, while plain "zh" stays Chinese. A code
  // without a language part, such as "-KR", gives English.
  const Case cases[] = {
      {"ko", DeviceLanguage::Korean},
      {"KO-kr", DeviceLanguage::Korean},
      {"ko_KR.UTF-8", DeviceLanguage::Korean},
      {"fr", DeviceLanguage::French},
      {"en", DeviceLanguage::English},  // not Serbo-Croatian, which shares the folder
      {"zh", DeviceLanguage::Chinese},
      {"zh-CN", DeviceLanguage::ChineseSimplified},
      {"zh-Hans", DeviceLanguage::ChineseSimplified},
      {"zh_TW", DeviceLanguage::ChineseTraditional},
      {"zh-Hant-HK", DeviceLanguage::ChineseTraditional},
      {"ro", DeviceLanguage::Romanian},
      {"rm", DeviceLanguage::Romanian},
      {"nb", DeviceLanguage::Norwegian},
      {"iw", DeviceLanguage::Hebrew},
      {"in", DeviceLanguage::Indonesian},
      {"sr", DeviceLanguage::SerboCroatian},
      {"hr", DeviceLanguage::SerboCroatian},
      {"xx", DeviceLanguage::English},
      {"", DeviceLanguage::English},
      {"-KR", DeviceLanguage::English},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceLanguageFromCode(c.code), c.language) << "'" << c.code << "'";
}

TEST(DeviceLanguageFromCode, EveryFolderCodeLeadsBackToItsFirstValue) {
  for (int value = 0; value < 42; ++value) {
    DeviceLanguage back = DeviceLanguageFromCode(kExpectedCodes[value]);
    // Some codes stand in several rows, and the way back gives the first: "en" in row 31 leads to
    // 10, and "zh" in rows 40 and 41 leads to 6. The search compares text, not pointers, and
    // always ends, at the latest on the row itself.
    int first = 0;
    while (std::string_view(kExpectedCodes[first]) != kExpectedCodes[value]) ++first;
    EXPECT_EQ(static_cast<int>(back), first) << kExpectedCodes[value];
  }
}

TEST(DeviceLanguageName, NamesValuesAndNumbersOutsideTheTable) {
  EXPECT_EQ(DeviceLanguageName(DeviceLanguage::French), "French");
  EXPECT_EQ(DeviceLanguageName(DeviceLanguage::SerboCroatian), "SerboCroatian");
  EXPECT_EQ(DeviceLanguageName(DeviceLanguage::Unknown), "Unknown");
  EXPECT_EQ(DeviceLanguageName(static_cast<DeviceLanguage>(57)), "57");
}

}  // namespace
}  // namespace Quorbel::Util
