/*
 * Decides which downloadable contents need fetching and stores them in one folder as pairs: a data
 * file named by id and language, and an empty marker file whose name also carries the checksum.
 * SettingDownloadInfo must run first, since it sets the entry list, the folder and the list of
 * file names found there. The public calls then set downloadLang, which the entry lookups filter
 * by, and start a routine that fetches entries one at a time. The marker is written after the
 * data, so a data file without one counts as not downloaded.
 */
#include "app/util/patcher/qb_contents_downloader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "app/util/patcher/qb_patch_data_container.h"
#include "app/util/patcher/qb_patcher_local_file_manager.h"
#include "app/util/patcher/qb_patcher_module.h"
#include "app/util/qb_application.h"
#include "app/util/qb_language_manager.h"
#include "engine/core/class_state.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/data/localization.h"
#include "engine/net/transport_policy.h"
#include "engine/net/web_request.h"

namespace Quorbel::Util::Patcher {
namespace fs = std::filesystem;

namespace {

// Entries are matched by exact comparison with this upper-case form. The cast to unsigned char is
// needed because toupper is undefined for negative values.
std::string UpperCode(DeviceLanguage language) {
  std::string code = QBLanguageManager::GetLanguageCode(language);
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return code;
}

// The n-th "_"-separated part of a name ("" when it has fewer parts).
std::string PartOf(const std::string& name, int n) {
  // Each round moves just past the next underscore. For "12_EN_ab12_x" and n = 2, begin lands on
  // "ab12" and the part ends at the following underscore.
  size_t begin = 0;
  for (int i = 0; i < n; ++i) {
    begin = name.find('_', begin);
    if (begin == std::string::npos) return "";
    ++begin;
  }
  const size_t end = name.find('_', begin);
  return name.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Id 12 in language "EN" gives "12_EN", the common start of the data file's and the marker's
// names.
std::string OriginName(const QBDLCInfo& entry) { return std::to_string(entry.nID) + "_" + entry.contentsLanguage; }

}  // namespace

const bool QBContentsDownloader::registered = engine::ClassState::Register([] { ResetClassState(); });

void QBContentsDownloader::ResetClassState() { downloadPath_.clear(); }

void QBContentsDownloader::Awake() {
  SceneSingleton::Awake();
  SettingFromPatch();
}

void QBContentsDownloader::SettingFromPatch() {
  SettingDownloadInfo(QBPatchDataContainer::lstDLCInfo, QBPatcherLocalFileManager::localFolderPath());
}

// No list at all is treated as an empty one. The file names are a snapshot: later downloads and
// removals do not change it until this runs again.
void QBContentsDownloader::SettingDownloadInfo(const std::optional<std::vector<QBDLCInfo>>& contents,
                                               const std::string& downPath) {
  lstContents = contents.value_or(std::vector<QBDLCInfo>{});
  downloadPath_ = (fs::path(downPath) / downloadFolderName).string();
  std::error_code ec;
  fs::create_directories(downloadPath_, ec);
  if (ec) engine::Log::Error("[Exception] cannot make " + downloadPath_ + " - " + ec.message());
  lstExistsFileNames.clear();
  // The error_code forms keep file system trouble from throwing. A folder that cannot be opened
  // gives an empty list, and an error midway ends the scan with the names found so far.
  for (fs::directory_iterator it(downloadPath_, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) lstExistsFileNames.push_back(it->path().filename().string());
  }
  // Directory order differs between file systems; the first match must not.
  std::sort(lstExistsFileNames.begin(), lstExistsFileNames.end());
}

std::string QBContentsDownloader::PathInFolder(const std::string& name) const {
  return (fs::path(downloadPath_) / name).string();
}

// The underscore is refused along with dots and slashes, so a checksum that passes stays one part
// when PartOf splits a marker name.
bool QBContentsDownloader::IsPlainName(std::string_view text, std::size_t maxLength) {
  if (text.empty() || text.size() > maxLength) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// Takes what follows the last dot: "a.tar.gz" gives ".gz". An address ending in "a.zip?v=2" gives
// nothing, because "zip?v=2" is not a plain name, and neither does one without a dot.
std::optional<std::string> QBContentsDownloader::ExtensionOf(const std::string& url) {
  const size_t dot = url.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : url.substr(dot + 1);
  if (!IsPlainName(extension, kMaxExtensionLength)) return std::nullopt;
  return "." + extension;
}

// Callers rely on a true result to dereference ExtensionOf without testing it.
bool QBContentsDownloader::IsUsableEntry(const QBDLCInfo& entry) {
  if (!ExtensionOf(entry.downloadURL)) {
    engine::Log::Error("[Error]Download skipped : " + std::to_string(entry.nID) + " " + entry.contentsLanguage +
                       " - the address " + engine::RedactUrl(entry.downloadURL) +
                       " has no extension of 1 to 8 letters or digits");
    return false;
  }
  if (!IsPlainName(entry.checksum, kMaxChecksumLength)) {
    engine::Log::Error("[Error]Download skipped : " + std::to_string(entry.nID) + " " + entry.contentsLanguage +
                       " - the checksum is not 1 to 64 letters or digits");
    return false;
  }
  // The language is compared with our own codes before it names a file, so
  // only a code of ours ever reaches one.
  return true;
}

// The prefix ends in an underscore, so "12_EN_" matches the marker but not the data file
// "12_EN.zip", and id 1 does not match id 12. An empty result means no marker was found.
std::string QBContentsDownloader::GetExistsFileCheckSum(const std::string& name) const {
  const std::string prefix = PartOf(name, 0) + "_" + PartOf(name, 1) + "_";
  for (const std::string& file : lstExistsFileNames)
    if (file.rfind(prefix, 0) == 0) return PartOf(file, 2);
  return "";
}

// The checksum compared is the one in the marker's name; the file's bytes are not hashed. An empty
// data file counts as missing.
bool QBContentsDownloader::IsAvailableFile(const std::string& checksum, const std::string& existsChecksum,
                                           const std::string& fileName) const {
  std::error_code ec;
  const fs::path file = PathInFolder(fileName);
  if (!fs::is_regular_file(file, ec)) return false;
  const auto size = fs::file_size(file, ec);
  if (ec || size == 0) return false;
  return checksum == existsChecksum;
}

// Besides answering, this sets downloadLang and downloadFileFormat and deletes an outdated pair.
// It returns true at the first matching entry that needs fetching; unusable and up-to-date entries
// are passed over.
bool QBContentsDownloader::IsDownloadRequestFile(int nContentsID, DeviceLanguage contentsLanguage) {
  downloadLang = UpperCode(contentsLanguage);
  if (lstContents.empty()) return false;
  for (const QBDLCInfo& entry : lstContents) {
    if (entry.nID != nContentsID || entry.contentsLanguage != downloadLang) continue;
    if (!IsUsableEntry(entry)) continue;
    downloadFileFormat = *ExtensionOf(entry.downloadURL);
    const std::string origin = OriginName(entry);
    const std::string existsChecksum = GetExistsFileCheckSum(origin);
    if (IsAvailableFile(entry.checksum, existsChecksum, origin + downloadFileFormat)) continue;
    if (!existsChecksum.empty()) {
      // The marker goes first: if the data file then cannot be deleted, it is left without a
      // marker and still counts as missing. A failed removal is only logged.
      for (const std::string& name :
           {origin + "_" + existsChecksum + "_" + downloadCheckSumFileFormat, origin + downloadFileFormat}) {
        if (engine::FileResult removed = engine::FileIO::Remove(PathInFolder(name)); !removed)
          engine::Log::Error("[Exception] cannot delete " + name + " - " + removed.error);
      }
    }
    return true;
  }
  return false;
}

// On failure strDownloadFaildReason holds a localized text; on success it is empty.
bool QBContentsDownloader::CheckDownloadEnv(const QBDLCInfo& entry) {
  strDownloadFaildReason.clear();
  if (!QBPatcherModule::IsEnableInternet()) {
    strDownloadFaildReason = engine::Localization::Get("network_not_connected");
    return false;
  }
  IQBApplication* application = QBApplication::Instance() ? QBApplication::Instance()->application : nullptr;
  if (!application) {
    // Not started yet (its first frame picks the platform's services): the
    // write itself still fails safely if the room runs out.
    engine::Log::Warning("contents downloader: free storage not checked, the application services are not up yet");
  } else if (!application->CheckAvailableStorageSpace(entry.fileSize)) {
    strDownloadFaildReason = engine::Localization::Get("external_storage_exceed_for_download");
    return false;
  }
  return true;
}

// Only a failed environment check leaves a reason in strDownloadFaildReason; the other failures
// are logged. The routine returns no result, so a caller cannot tell from its end that the file
// was stored.
engine::Routine QBContentsDownloader::CorContentsDownloadProgress(QBDLCInfo entry) {
  if (!CheckDownloadEnv(entry)) co_return;
  if (!IsUsableEntry(entry)) co_return;
  downloadFileFormat = *ExtensionOf(entry.downloadURL);
  const std::string origin = OriginName(entry);
  const std::string dataName = origin + downloadFileFormat;
  const std::string markerName = origin + "_" + entry.checksum + "_" + downloadCheckSumFileFormat;

  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(entry.downloadURL);
  request->Send();
  engine::Log::Debug("contents downloader: fetching " + dataName + " from " + engine::RedactUrl(entry.downloadURL));
  while (!request->isDone()) {
    if (onChangeProgressValue) onChangeProgressValue(std::clamp(request->downloadProgress(), 0.0f, 1.0f));
    co_await engine::NextFrame();
  }
  if (request->result() != engine::WebRequest::Result::Success) {
    engine::Log::Error("[Error]Download error :" + request->error());
    co_await engine::NextFrame();
    co_return;
  }

  // The data file: in pieces (one a frame) into a temporary file that only
  // becomes dataName once every byte is on disk.
  auto writer = std::make_shared<engine::AtomicFileWriter>();
  engine::FileResult written = writer->Open(PathInFolder(dataName));
  // The span looks into the request's own buffer, so the request has to stay alive until the last
  // piece is written; it is released near the end.
  const std::span<const std::uint8_t> body = request->data();
  // With a limit of 4 bytes, a body of 10 would go out as 4, 4 and 2, with a frame between pieces.
  // The first failed write ends the loop.
  for (size_t at = 0; written && at < body.size();) {
    const size_t piece = std::min(kWriteBytesPerFrame, body.size() - at);
    written = writer->Write(body.data() + at, piece);
    at += piece;
    if (written && at < body.size()) co_await engine::NextFrame();
  }
  if (written) written = writer->Commit();
  if (!written) {
    writer->Discard();
    engine::Log::Error("[Error]Download error :cannot store " + dataName + " - " + written.error);
    co_await engine::NextFrame();
    co_return;
  }
  // The marker last: without it the file counts as missing and is fetched again.
  if (engine::FileResult marked = engine::FileIO::WriteAtomic(PathInFolder(markerName), std::string_view());
      !marked) {
    engine::Log::Error("[Error]Download error :cannot store " + markerName + " - " + marked.error);
  } else {
    engine::Log::Info("contents downloader: stored " + dataName + " (" + std::to_string(body.size()) + " bytes, " +
                      markerName + ")");
  }
  request.reset();
  co_await engine::NextFrame();
}

engine::Routine QBContentsDownloader::CorTotallyDownloadProgress() {
  // A copy, because SettingDownloadInfo may replace lstContents while a download is waiting.
  const std::vector<QBDLCInfo> entries = lstContents;
  for (const QBDLCInfo& entry : entries) {
    if (entry.contentsLanguage != downloadLang || !IsUsableEntry(entry)) continue;
    downloadFileFormat = *ExtensionOf(entry.downloadURL);
    co_await CorContentsDownloadProgress(entry);
  }
  corTotallyDownload.reset();
}

engine::Routine QBContentsDownloader::CorOnceDownloadProgress(QBDLCInfo entry) {
  co_await CorContentsDownloadProgress(std::move(entry));
  corTotallyDownload.reset();
}

// Uses downloadLang, so that must be set beforehand. The first match wins, and it is returned as a
// copy that outlives a rebuilt list.
std::optional<QBDLCInfo> QBContentsDownloader::FindEntry(int nContentsID) const {
  for (const QBDLCInfo& entry : lstContents)
    if (entry.nID == nContentsID && entry.contentsLanguage == downloadLang) return entry;
  return std::nullopt;
}

// Returns without waiting for the downloads. It does not ask whether a copy is already stored;
// IsDownloadRequestFile answers that separately.
void QBContentsDownloader::RunDownloadContents(DeviceLanguage lang) {
  if (lstContents.empty()) {
    engine::Log::Info("Empty download list");
    return;
  }
  downloadLang = UpperCode(lang);
  SettingFromPatch();
  corTotallyDownload = StartRoutine(CorTotallyDownloadProgress(), "CorTotallyDownloadProgress");
}

// The list is refreshed before the lookup, so the id is searched among the patch's current
// entries. An unknown id starts nothing.
void QBContentsDownloader::RunDownloadContents(DeviceLanguage lang, int nContentsID) {
  downloadLang = UpperCode(lang);
  SettingFromPatch();
  if (std::optional<QBDLCInfo> entry = FindEntry(nContentsID))
    corTotallyDownload = StartRoutine(CorOnceDownloadProgress(*entry), "CorOnceDownloadProgress");
}

// Finishes only when the started routine has, and unlike RunDownloadContents it has no early exit
// for an empty list.
engine::Routine QBContentsDownloader::RunDownloadContetnsAsync(DeviceLanguage lang) {
  downloadLang = UpperCode(lang);
  SettingFromPatch();
  corTotallyDownload = StartRoutine(CorTotallyDownloadProgress(), "CorTotallyDownloadProgress");
  co_await engine::WaitRoutine(corTotallyDownload);
  corTotallyDownload.reset();
}

// Searches the list as SettingDownloadInfo last left it, without refreshing it first. An unknown
// id ends the routine at once.
engine::Routine QBContentsDownloader::RunDownloadContetnsAsync(DeviceLanguage lang, int nContentsID) {
  downloadLang = UpperCode(lang);
  std::optional<QBDLCInfo> entry = FindEntry(nContentsID);
  if (!entry) co_return;
  corTotallyDownload = StartRoutine(CorOnceDownloadProgress(*entry), "CorOnceDownloadProgress");
  co_await engine::WaitRoutine(corTotallyDownload);
  corTotallyDownload.reset();
}

}  // namespace Quorbel::Util::Patcher
