/*
 * Exercises Localization first with a small table given as text, then with the table in the source
 * assets. A lookup goes from the chosen language to English and then to the key itself. The second
 * test points Resources at the real folder before loading, and then walks through the terms it
 * finds.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/data/localization.h"
#include "tests/engine/data/data_fixture.h"

namespace engine {
namespace {

class LocalizationTest : public testing::DataTest {};

TEST_F(LocalizationTest, LanguageThenEnglishThenTheKey) {
  ASSERT_TRUE(Localization::LoadText(
      R"({"exit_program": {"ko": "종료", "en": "Leave"}, "only_en": {"en": "English"}})", "test"));
  Localization::SetLanguage("ko");
  EXPECT_EQ(Localization::Get("exit_program"), "종료");
  EXPECT_EQ(Localization::Get("only_en"), "English") << "English stands in";
  EXPECT_EQ(Localization::Get("nothing"), "nothing");
  // Asked a second time so that the count below can tell one line per key from one line per
  // lookup.
  EXPECT_EQ(Localization::Get("nothing"), "nothing");
  EXPECT_EQ(log().Count("no term 'nothing'"), 1) << "logged once per key";
  // This is valid JSON but a list, not an object of terms.
  EXPECT_FALSE(Localization::LoadText("[1]", "broken"));
  EXPECT_FALSE(Localization::Has("exit_program")) << "a broken table leaves none";
}

// The shipped table: every term has a text in each of the app's languages.
TEST_F(LocalizationTest, TheShippedTableIsCompleteInEveryLanguage) {
  // Replaces the temporary folder that SetUp set as the root.
  Resources::SetRoots({std::string(TIDELET_SOURCE_ASSETS)});
  ASSERT_TRUE(Localization::Load());
  const char* languages[] = {"ko", "en", "zh", "ja", "es", "pt", "ru"};
  // With no terms the loop below would pass without checking a thing.
  ASSERT_FALSE(Localization::Terms().empty());
  for (const std::string& term : Localization::Terms())
    for (const char* lang : languages) EXPECT_TRUE(Localization::HasText(term, lang)) << term << " in " << lang;
  // The loop above sees only terms that are present, so keys that must exist are asked for by
  // name.
  for (const char* term : {"exit_program", "alert_button_ok", "alert_button_cancel", "terms_and_policy", "check",
                           "agree_policy", "agree_terms", "agree_terms_app", "read_more", "network_not_connected",
                           "photo_access_denied_msg", "photo_saved_success_msg", "photo_saved_failed_msg",
                           "3gdownload_alert", "external_storage_exceed_for_download", "camer_permission_denied",
                           "local_noti_day1", "local_noti_day2", "local_noti_day3", "local_noti_day7",
                           "local_noti_day14"})
    EXPECT_TRUE(Localization::Has(term)) << term;
}

}  // namespace
}  // namespace engine
