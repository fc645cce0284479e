/*
 * Moves one server file into localFileText, either from the network, writing it through to the
 * cached path, or from that cached path. The caller picks one of the two routes and then reads the
 * text; neither falls back to the other, and a failure leaves the text unchanged, which is empty
 * on a new manager.
 */
#include "app/util/patcher/qb_patcher_local_file_manager.h"

#include <filesystem>
#include <memory>
#include <utility>

#include "app/util/qb_application.h"
#include "engine/core/application.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/net/transport_policy.h"
#include "engine/net/web_request.h"

namespace Quorbel::Util::Patcher {

std::string QBPatcherLocalFileManager::localFolderPath() {
  return (std::filesystem::path(engine::Application::persistentDataPath()) / "my_app_data").string();
}

QBPatcherLocalFileManager::QBPatcherLocalFileManager(std::string url, std::string file)
    : requestURL(std::move(url)), localFileInfo((std::filesystem::path(localFolderPath()) / file).string()) {}

engine::Routine QBPatcherLocalFileManager::RunLocalFileUpdate() {
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(requestURL);
  request->SetTimeout(kRequestTimeoutSeconds);
  request->Send();
  // The condition holds its own reference to the request, so it can be polled while this routine
  // is suspended.
  auto done = [request] { return request->isDone(); };
  if (!request->isDone()) co_await engine::Until(done);

  if (request->result() == engine::WebRequest::Result::Success) {
    localFileText = request->text();
    // The text is already in memory, so a failed write costs only the cached copy: this run still
    // uses the new text.
    if (engine::FileResult written = engine::FileIO::WriteAtomic(localFileInfo, localFileText); !written)
      engine::Log::Error("[Exception] cannot keep " + localFileInfo + " - " + written.error);
    else
      engine::Log::Debug("patcher: stored " + localFileInfo + " from " + engine::RedactUrl(requestURL));
    co_return;
  }
  QBApplication::StartEventLog("patcher_error", EventData{{"msg", std::string("onFileReceived:HTTPRequestCallNone")}});
  engine::Log::Error("[Exception] Network error while request version file - " + request->error());
}

void QBPatcherLocalFileManager::ReadLocalFile() {
  engine::FileRead read = engine::FileIO::Read(localFileInfo);
  // A read that is neither ok nor Failed passes without a log line.
  if (read.ok())
    localFileText = std::move(read.bytes);
  else if (read.status == engine::ReadStatus::Failed)
    engine::Log::Error("[Exception] cannot read " + localFileInfo + " - " + read.error);
}

}  // namespace Quorbel::Util::Patcher
