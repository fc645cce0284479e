// One server file cached in the app's local data folder: downloads it and
// stores it (replacing the cached copy only after a successful download), or
// reads the cached copy when there is no internet. The patch run uses one
// for the version record and one for the content list.
#pragma once

#include <string>

#include "engine/core/routine.h"

namespace Quorbel::Util::Patcher {

class QBPatcherLocalFileManager {
 public:
  static constexpr const char* versionFileName = "version_data.json";
  static constexpr const char* cdnListFileName = "list_data.json";
  /// A server that accepts the connection and never answers would otherwise
  /// hold the title screen for the rest of the run.
  static constexpr double kRequestTimeoutSeconds = 30.0;

  /// The local data folder: the persistent data folder joined with "my_app_data".
  static std::string localFolderPath();

  /// A manager for the server address `url` and the file named `file` in the
  /// local data folder.
  QBPatcherLocalFileManager(std::string url, std::string file);

  /// Downloads requestURL. On success the body becomes localFileText and
  /// replaces the cached file (atomically); on an error the event
  /// "patcher_error" is sent, the error logged, and both the cached file and
  /// localFileText stay as they were. The manager must outlive the routine.
  engine::Routine RunLocalFileUpdate();
  /// Reads the cached file's whole text into localFileText when it exists.
  void ReadLocalFile();
  const std::string& GetLocalFileText() const { return localFileText; }

  std::string localFileText;
  std::string requestURL;
  /// The cached file's path.
  std::string localFileInfo;
};

}  // namespace Quorbel::Util::Patcher
