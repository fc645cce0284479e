// Reads the version record and the content list into QBPatchDataContainer,
// runs the update check against the app's own major version (the forced
// update popup, or a plain one when there is a notice), and refreshes the
// cached content list.
//
// A text that is not valid JSON, or lacks a required member or has one of the
// wrong kind, stops its read with a "[Exception] " log line: the container
// keeps what it had, and start-up goes on.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/routine.h"

namespace Quorbel::Util::Patcher {

class QBPatcherDataParsor {
 public:
  /// A reader that compares against the settings record's AppVersion.
  QBPatcherDataParsor();
  /// A reader that compares against the given app version ("2.4").
  explicit QBPatcherDataParsor(std::string appVersion);
  ~QBPatcherDataParsor();

  /// Reads the version record, then runs the update check and the
  /// content-list step to their ends. The reader must outlive the routine.
  engine::Routine ParsingPathcerDataFromText(std::string versionText);
  /// The update check on joAppInfo; shows its popup without waiting for an answer.
  engine::Routine ParsingAppInfo();
  /// Downloads (or reads the cached) content list and builds lstDLCInfo.
  engine::Routine ParsingCDNList();
  /// Turns the content list's "album_list" into lstDLCInfo.
  engine::Routine CreateCdnDataList(std::string cdnListText);

  /// Sends "patcher_update" {"button": "ok"}, opens the build's store page and quits.
  static void ActionForceUpdate();
  /// The store page of the build: market:// (Google), amzn:// (Amazon) on
  /// Android, else the App Store's itms-apps link.
  static std::string StoreLink();

  /// The major version of a server version text: the part before the first
  /// "," or "." read as a whole number ("10,2" gives 10); nullopt when it is not one.
  static std::optional<int> ServerMajorVersion(std::string_view version);
  /// The app's major version: its version text read as a decimal number and
  /// truncated ("2.9" gives 2). A text with more parts ("1.2.3") counts by
  /// its first; nullopt when it does not start with a number.
  static std::optional<int> AppMajorVersion(std::string_view version);

  /// The parsed version record; none before a successful read.
  std::shared_ptr<const nlohmann::json> joAppVersionFile;

 private:
  std::string appVersion_;
};

}  // namespace Quorbel::Util::Patcher
