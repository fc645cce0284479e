// The start-up patch run and the internet test.
//
// QBPatchInit (run to its end by the title screen) makes sure the local data
// folder exists, refreshes the cached version record from the content server
// when the internet is available or reads the cached copy when it is not,
// and hands the text to QBPatcherDataParsor, which fills QBPatchDataContainer
// and refreshes the content list. A very first start without network and
// without a cached record offers to quit ("fatal_failed_to_connect_to_server").
//
// The internet test looks up a host by name. The lookup itself is a seam
// (SetNetworkTest): a browser has no real lookup and asks the page instead.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/routine.h"

namespace Quorbel::Util::Patcher {

class QBPatcherModule {
 public:
  /// The version record's text for this run.
  static std::string strVersionFileText;

  /// The patch run: RunPatch, then the version record's parse.
  static engine::Routine QBPatchInit();
  /// Steps 1 to 6 of the run: the folder, the first-start check and the
  /// version record's download or cached copy into strVersionFileText.
  static engine::Routine RunPatch();

  /// True when the internet is available; tested afresh, blocking the caller
  /// until the lookup ends.
  static bool IsEnableInternet();
  /// The network test IsEnableInternet uses.
  static bool GetNetworkState();
  /// The same test as a routine that keeps the frames going while the lookup
  /// runs on a thread of its own (when the test allows it), then stores its
  /// answer in `*available`.
  static engine::Routine CorCheckInternet(std::shared_ptr<bool> available);

  /// Replaces the network test (an empty function restores the host lookup
  /// of QBSettingAppInfomation::GetInternetTestHost()). `offMainThread` says
  /// whether CorCheckInternet may run it on a thread of its own.
  static void SetNetworkTest(std::function<bool()> test, bool offMainThread);
};

}  // namespace Quorbel::Util::Patcher
