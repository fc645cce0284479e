// The current activity name and content identifier, and everything built from
// them: resource folders, the painting folder, and the per-content records in
// stored preferences (last variant used, whether the first-run tutorial ran).
// Depends on engine/data/player_prefs.h and the app's clock.
#pragma once

#include <string>

namespace Quorbel::Util {

class QBListDataManager {
 public:
  /// Current activity name (one of ActivityNames); set by the scene controller.
  static std::string activityName;
  /// Current content identifier (one of ContentsNames); set when a game opens,
  /// kept for the other scenes.
  static std::string contentsName;

  /// "_common/" + type + "/"
  static std::string GetResourceCommonBasePath(const std::string& type);
  /// "gamescenes/" + activity + "/_common/" + type + "/"
  static std::string GetActivityResourceCommonBasePath(const std::string& type);
  /// "gamescenes/" + activity + "/" + type + "/"
  static std::string GetResourcePath(const std::string& type);
  /// "gamescenes/" + activity + "/" + content + "/" + type + "/"
  static std::string GetResourceContentsPath(const std::string& type);
  /// "_common/_ui/popup/" + type + "/"
  static std::string GetCommonPopupPath(const std::string& type);
  /// The persistent data folder + "/my_app_data/SaveData/" + activity + "/" + content + "/".
  static std::string GetLocalSavePath();

  /// The content's last variant, stored under activity + "_" + content + "_index".
  /// Without a stored value it is 0, except for "coloring" up to 25 December
  /// 2020, 00:00 local time, when it is 6.
  static int nContentsIndex();
  /// Stores the content's variant and writes the preferences at once.
  static void SetContentsIndex(int index);

  /// True until SetGameFirstRun() for the current activity and content
  /// (key activity + "_" + content + "_firstrun").
  static bool IsGameFirstRun();
  /// Records that the first-run tutorial was shown; writes the preferences at once.
  static void SetGameFirstRun();
};

}  // namespace Quorbel::Util
