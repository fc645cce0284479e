/*
 * Settles the content language and maps languages to folder codes. A read tries the value in
 * memory, then the stored number, then the device language; only SetContentsLanguage fills the
 * value in memory, so without it each read goes to the preferences. Both writers pass the language
 * through StoredForm first, which leaves one Chinese value in the store.
 */
#include "app/util/qb_language_manager.h"

#include <algorithm>

#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/data/player_prefs.h"

namespace Quorbel::Util {

std::optional<DeviceLanguage> QBLanguageManager::contentslLanguage;

namespace {

constexpr const char* kContentsLanguageKey = "contentsLanguage";
// Must stay outside the numbers of DeviceLanguage, or a stored choice would be taken for a missing
// one.
constexpr int kNotStored = -999;

// The content exists once for Chinese, so every Chinese value is kept as one.
DeviceLanguage StoredForm(DeviceLanguage language) {
  return QBLanguageManager::GetLanguageCode(language) == "zh" ? DeviceLanguage::Chinese : language;
}

}  // namespace

// Initialising a member lets the reset reach the private choice.
const bool QBLanguageManager::registered =
    engine::ClassState::Register([] { contentslLanguage.reset(); });

DeviceLanguage QBLanguageManager::ContentsLanguage() {
  if (contentslLanguage) return *contentslLanguage;
  int stored = engine::PlayerPrefs::GetInt(kContentsLanguageKey, kNotStored);
  if (stored != kNotStored) return static_cast<DeviceLanguage>(stored);

  DeviceLanguage device = SystemDeviceLanguage();
  DeviceLanguage chosen = IsUsableLanguage(device) ? StoredForm(device) : defaltLanguage;
  engine::PlayerPrefs::SetInt(kContentsLanguageKey, static_cast<int>(chosen));
  engine::PlayerPrefs::Save();
  return static_cast<DeviceLanguage>(engine::PlayerPrefs::GetInt(kContentsLanguageKey, static_cast<int>(chosen)));
}

void QBLanguageManager::SetContentsLanguage(DeviceLanguage language) {
  if (!IsUsableLanguage(language)) {
    engine::Log::Error(engine::Format("'{0}'은 설정할 수 있는 언어가 아닙니다.", {DeviceLanguageName(language)}));
    return;
  }
  DeviceLanguage stored = StoredForm(language);
  engine::PlayerPrefs::SetInt(kContentsLanguageKey, static_cast<int>(stored));
  // Set beside the stored value, so later reads in this run skip the preferences.
  contentslLanguage = stored;
  engine::PlayerPrefs::Save();
}

std::string QBLanguageManager::GetLanguageCode(DeviceLanguage language) {
  // Replaced once only: if the device itself reports Unknown, the table lookup decides, and a
  // missing entry gives "en".
  if (language == DeviceLanguage::Unknown) language = SystemDeviceLanguage();
  const DeviceLanguageEntry* entry = FindDeviceLanguage(language);
  return entry ? std::string(entry->code) : "en";
}

bool QBLanguageManager::IsUsableLanguage(DeviceLanguage language) {
  return std::find(usableLanguages.begin(), usableLanguages.end(), language) != usableLanguages.end();
}

}  // namespace Quorbel::Util
