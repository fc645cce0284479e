/*
 * Checks how the language of the contents is chosen, stored and protected from unusable values. A
 * read uses the language set during this run if there is one, then the stored value, and otherwise
 * decides from the device language and stores the result. The tests compare the value returned in
 * memory with the one read back from the preference file.
 */
#include "app/util/qb_language_manager.h"

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/data/player_prefs.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

constexpr const char* kKey = "contentsLanguage";

class ContentsLanguageTest : public engine::testing::EngineTest {
 protected:
  // What the preference file holds, not what is in memory: the language must
  // be written at once, not at the end of some later frame.
  int StoredOnDisk() {
    // Closing the preferences makes the next read go back to the file. The default of -1 matches
    // no language value, so a missing key cannot pass for a stored one.
    engine::PlayerPrefs::Close();
    return engine::PlayerPrefs::GetInt(kKey, -1);
  }
};

TEST_F(ContentsLanguageTest, FirstReadDecidesFromTheDeviceAndStoresIt) {
  struct Case {
    const char* device;
    DeviceLanguage expected;
  };
  const Case cases[] = {
      {"fr", DeviceLanguage::English},       // no French content
      {"sr", DeviceLanguage::English},       // shares the "en" folder but is not usable
      {"", DeviceLanguage::English},         // none reported
      {"ko", DeviceLanguage::Korean},        {"ja", DeviceLanguage::Japanese},
      {"es", DeviceLanguage::Spanish},       {"pt", DeviceLanguage::Portuguese},
      {"ru", DeviceLanguage::Russian},       {"en", DeviceLanguage::English},
      {"zh", DeviceLanguage::Chinese},       {"zh-TW", DeviceLanguage::Chinese},  // 41 is kept as 6
      {"zh-CN", DeviceLanguage::Chinese},
  };
  for (const Case& c : cases) {
    // With the key gone, the next read decides anew from the device. This works because a language
    // that was only read is not held for the run, unlike one given to SetContentsLanguage().
    engine::PlayerPrefs::DeleteAll();
    engine::Application::SetSystemLanguageCode(c.device);
    EXPECT_EQ(QBLanguageManager::ContentsLanguage(), c.expected) << "device '" << c.device << "'";
    EXPECT_EQ(StoredOnDisk(), static_cast<int>(c.expected)) << "device '" << c.device << "'";
  }
}

// The first read stores Korean, so the later device change to Japanese finds a stored value and is
// ignored.
TEST_F(ContentsLanguageTest, TheFirstReadFixesTheLanguageAgainstLaterDeviceChanges) {
  engine::Application::SetSystemLanguageCode("ko");
  EXPECT_EQ(QBLanguageManager::ContentsLanguage(), DeviceLanguage::Korean);
  engine::Application::SetSystemLanguageCode("ja");
  EXPECT_EQ(QBLanguageManager::ContentsLanguage(), DeviceLanguage::Korean);
}

TEST_F(ContentsLanguageTest, AStoredLanguageIsUsedAsItIs) {
  engine::PlayerPrefs::SetInt(kKey, static_cast<int>(DeviceLanguage::Japanese));
  engine::Application::SetSystemLanguageCode("ko");
  EXPECT_EQ(QBLanguageManager::ContentsLanguage(), DeviceLanguage::Japanese);
}

// Both Chinese variants are folded into the plain Chinese value before storing, so a read never
// gives back the variant that was set. The cases run without a reset between them, which also
// shows that a later choice replaces an earlier one.
TEST_F(ContentsLanguageTest, SettingAUsableLanguageStoresItChineseAsSix) {
  struct Case {
    DeviceLanguage set;
    DeviceLanguage stored;
  };
  const Case cases[] = {
      {DeviceLanguage::Japanese, DeviceLanguage::Japanese},
      {DeviceLanguage::Korean, DeviceLanguage::Korean},
      {DeviceLanguage::ChineseSimplified, DeviceLanguage::Chinese},
      {DeviceLanguage::ChineseTraditional, DeviceLanguage::Chinese},
      {DeviceLanguage::Chinese, DeviceLanguage::Chinese},
  };
  for (const Case& c : cases) {
    QBLanguageManager::SetContentsLanguage(c.set);
    EXPECT_EQ(QBLanguageManager::ContentsLanguage(), c.stored) << static_cast<int>(c.set);
    EXPECT_EQ(StoredOnDisk(), static_cast<int>(c.stored)) << static_cast<int>(c.set);
  }
}

// The preference is changed behind the manager's back to tell the two sources apart: the read
// gives Russian, the choice held in memory, not the stored Korean.
TEST_F(ContentsLanguageTest, TheChoiceOfThisRunWinsOverTheStoredValue) {
  QBLanguageManager::SetContentsLanguage(DeviceLanguage::Russian);
  engine::PlayerPrefs::SetInt(kKey, static_cast<int>(DeviceLanguage::Korean));
  EXPECT_EQ(QBLanguageManager::ContentsLanguage(), DeviceLanguage::Russian);
}

TEST_F(ContentsLanguageTest, AnUnusableLanguageIsRefusedWithItsNameAndChangesNothing) {
  struct Case {
    int value;
    const char* line;
  };
  // The message names the refused language; 57 has no name, so the number itself is printed.
  const Case cases[] = {
      {14, "'French'은 설정할 수 있는 언어가 아닙니다."},
      {31, "'SerboCroatian'은 설정할 수 있는 언어가 아닙니다."},
      {42, "'Unknown'은 설정할 수 있는 언어가 아닙니다."},
      {57, "'57'은 설정할 수 있는 언어가 아닙니다."},
  };
  // A known choice comes first, so that a refused value which slipped through would show both in
  // memory and on disk.
  QBLanguageManager::SetContentsLanguage(DeviceLanguage::Japanese);
  for (const Case& c : cases) {
    // Each case starts with an empty log, so the count of 1 covers its own message only.
    log().Clear();
    QBLanguageManager::SetContentsLanguage(static_cast<DeviceLanguage>(c.value));
    EXPECT_EQ(log().Count(c.line), 1) << c.value;
    EXPECT_EQ(QBLanguageManager::ContentsLanguage(), DeviceLanguage::Japanese) << c.value;
    EXPECT_EQ(StoredOnDisk(), static_cast<int>(DeviceLanguage::Japanese)) << c.value;
  }
}

TEST(UsableLanguages, AreTheSevenWithContentAndEveryChinese) {
  // Goes through the values one by one, so a language that becomes usable by accident is caught
  // too. Nine values pass: 6, 40 and 41 are all Chinese, and the other six are one language each.
  for (int value = 0; value <= 43; ++value) {
    auto language = static_cast<DeviceLanguage>(value);
    bool usable = value == 23 || value == 10 || value == 6 || value == 40 || value == 41 || value == 22 ||
                  value == 34 || value == 28 || value == 30;
    EXPECT_EQ(QBLanguageManager::IsUsableLanguage(language), usable) << value;
  }
}

}  // namespace
}  // namespace Quorbel::Util
