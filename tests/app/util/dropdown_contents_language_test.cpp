/*
 * Drives the language selector through the dropdown it shares an object with. The first frame lets
 * the selector fill in the options; after that, setting the dropdown's value stores a language in
 * PlayerPrefs and sends one analytics event, which the fake analytics keeps for the tests to read.
 * The fake has to be installed before the selector exists, so that nothing it sends is missed.
 */
#include "app/util/dropdown_contents_language.h"

#include <gtest/gtest.h>

#include "app/util/qb_language_manager.h"
#include "engine/core/game_object.h"
#include "engine/data/player_prefs.h"
#include "engine/platform/fake/fake_analytics.h"
#include "engine/platform/platform.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

class LanguageSelectorTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    analytics = engine::Platform::InstallForTests(&engine()).analytics;
    engine::GameObject* o = engine::GameObject::CreateWith<engine::ui::RectTransform>("dropdown", nullptr);
    dropdown = o->AddComponent<engine::ui::Dropdown>();
    selector = o->AddComponent<DropdownContentsLanguage>();
    StepFrames(1);  // Start builds the options
  }
  std::string LastEventType() const {
    if (analytics->events.empty() || analytics->events.back().name != "language_popup_tap") return "<none>";
    return analytics->events.back().params.at(0).second;
  }
  engine::FakeAnalytics* analytics = nullptr;
  engine::ui::Dropdown* dropdown = nullptr;
  DropdownContentsLanguage* selector = nullptr;
};

TEST_F(LanguageSelectorTest, SevenLanguagesInTheirOwnScriptsThenAnEmptyOption) {
  std::vector<std::string> texts;
  for (const auto& o : dropdown->options) texts.push_back(o.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"한국어", "English", "中文", "日本語", "Español", "Português", "Русский", ""}));
  // The dictionary's key is the option's index: 2 is the third entry, 中文.
  EXPECT_EQ(selector->dicLanguageInfo.at(2), DeviceLanguage::Chinese);
}

TEST_F(LanguageSelectorTest, EachOptionSetsItsLanguageAndTheEmptyOneKeepsIt) {
  struct Case {
    int option;
    DeviceLanguage stored;
    const char* type;
  } cases[] = {
      {3, DeviceLanguage::Japanese, "ja"},   {0, DeviceLanguage::Korean, "ko"},
      {2, DeviceLanguage::Chinese, "zh"},    {6, DeviceLanguage::Russian, "ru"},
      {7, DeviceLanguage::Russian, "ru"},  // the empty option: no change, the event still goes
      {1, DeviceLanguage::English, "en"},
  };
  // The order of the cases matters. Option 7 comes straight after Russian, so the stored language
  // must still be Russian and the event must say "ru". Counting the events before each step shows
  // that every choice sends exactly one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const size_t before = analytics->events.size();
    dropdown->SetValue(c.option);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("contentsLanguage", -1), static_cast<int>(c.stored));
    EXPECT_EQ(analytics->events.size(), before + 1);
    EXPECT_EQ(LastEventType(), c.type);
    EXPECT_EQ(selector->nSelectValue, c.option);
  }
}

TEST_F(LanguageSelectorTest, OpensOnTheCurrentLanguage) {
  // The language is stored before the second selector starts, because it picks its option in
  // Start. Spanish is the fifth entry, so index 4.
  QBLanguageManager::SetContentsLanguage(DeviceLanguage::Spanish);
  engine::GameObject* o = engine::GameObject::CreateWith<engine::ui::RectTransform>("second", nullptr);
  auto* second = o->AddComponent<engine::ui::Dropdown>();
  o->AddComponent<DropdownContentsLanguage>();
  StepFrames(1);
  EXPECT_EQ(second->value(), 4);
  EXPECT_TRUE(analytics->events.empty()) << "selecting the current language on start is not a choice";
}

}  // namespace
}  // namespace Quorbel::Util
