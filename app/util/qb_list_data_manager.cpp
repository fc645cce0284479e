/*
 * Builds folder paths and preference keys from two shared static names, the current activity and
 * content. Nothing is cached: a call uses the names as they stand at that moment, so they must be
 * set before a path or key that contains them is asked for, and changing either one switches to
 * another set of records.
 */
#include "app/util/qb_list_data_manager.h"

#include <filesystem>

#include "app/util/clock.h"
#include "app/util/contents_names.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/data/player_prefs.h"

namespace Quorbel::Util {

std::string QBListDataManager::activityName;
std::string QBListDataManager::contentsName;

namespace {

const bool registered [[maybe_unused]] = engine::ClassState::Register([] {
  QBListDataManager::activityName.clear();
  QBListDataManager::contentsName.clear();
});

// With activity "A" and content "coloring", the suffix "_index" gives "A_coloring_index". With
// both names empty it gives "__index", which belongs to no content.
std::string ContentKey(const char* suffix) {
  return QBListDataManager::activityName + "_" + QBListDataManager::contentsName + suffix;
}

// New users were meant to land on colouring page 6 until Christmas 2020.
constexpr int kSeasonalColoringIndex = 6;
Clock::TimePoint SeasonalColoringEnd() { return Clock::LocalDateTime(2020, 12, 25, 0, 0, 0); }

}  // namespace

std::string QBListDataManager::GetResourceCommonBasePath(const std::string& type) { return "_common/" + type + "/"; }

std::string QBListDataManager::GetActivityResourceCommonBasePath(const std::string& type) {
  return "gamescenes/" + activityName + "/_common/" + type + "/";
}

std::string QBListDataManager::GetResourcePath(const std::string& type) {
  return "gamescenes/" + activityName + "/" + type + "/";
}

std::string QBListDataManager::GetResourceContentsPath(const std::string& type) {
  return "gamescenes/" + activityName + "/" + contentsName + "/" + type + "/";
}

std::string QBListDataManager::GetCommonPopupPath(const std::string& type) { return "_common/_ui/popup/" + type + "/"; }

std::string QBListDataManager::GetLocalSavePath() {
  std::filesystem::path folder = std::filesystem::path(engine::Application::persistentDataPath()) / "my_app_data";
  // The slash is added after the conversion, so a caller can append a file name directly.
  return (folder / ("SaveData/" + activityName + "/" + contentsName)).generic_string() + "/";
}

int QBListDataManager::nContentsIndex() {
  const std::string key = ContentKey("_index");
  int fallback = 0;
  // The fallback is returned but not stored: without a saved variant the answer changes from 6 to
  // 0 once the date has passed. A saved value wins, even 0.
  if (contentsName == ContentsNames::COLORING && !engine::PlayerPrefs::HasKey(key) &&
      Clock::Now() <= SeasonalColoringEnd())
    fallback = kSeasonalColoringIndex;
  return engine::PlayerPrefs::GetInt(key, fallback);
}

void QBListDataManager::SetContentsIndex(int index) {
  engine::PlayerPrefs::SetInt(ContentKey("_index"), index);
  engine::PlayerPrefs::Save();
}

// A missing key reads as 0, so content never opened before counts as a first run.
bool QBListDataManager::IsGameFirstRun() { return engine::PlayerPrefs::GetInt(ContentKey("_firstrun"), 0) == 0; }

void QBListDataManager::SetGameFirstRun() {
  engine::PlayerPrefs::SetInt(ContentKey("_firstrun"), 1);
  engine::PlayerPrefs::Save();
}

}  // namespace Quorbel::Util
