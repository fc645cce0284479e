// What the start-up patch read from the content server, kept for the rest of
// the run: the version record's update block, content-list address, event
// popups, notice and number, and the downloadable files of the content list.
// Filled once by QBPatcherDataParsor; read by the event popups, the contents
// downloader and the video zone.
//
// The JSON members are shared, read-only documents ("none" is nullptr). Only
// the .cpp files that read them include <nlohmann/json.hpp>:
//
//   if (const auto& events = QBPatchDataContainer::joEventListData)
//     for (const nlohmann::json& record : *events) ...
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/util/patcher/qb_dlc_info.h"

namespace Quorbel::Util::Patcher {

class QBPatchDataContainer {
 public:
  using JsonPtr = std::shared_ptr<const nlohmann::json>;

  /// "app_info": the update check's object.
  static JsonPtr joAppInfo;
  /// "listdata": holds the content list's "url".
  static JsonPtr joCdnListData;
  /// "event": the event-popup records, an array of objects.
  static JsonPtr joEventListData;
  /// The content list's files in list order; none until a list with at least
  /// one entry was read.
  static std::optional<std::vector<QBDLCInfo>> lstDLCInfo;
  /// "notice": no screen shows it.
  static std::string strAppNotice;
  /// "version": nothing reads it.
  static int nAppVersion;

  /// True when the update block, the content-list address and the events are all present.
  static bool isValidPatchData();

  /// Back to the values before any patch (the class-wide reset runs this).
  static void Clear();
};

}  // namespace Quorbel::Util::Patcher
