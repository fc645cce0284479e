// The one shared downloader of content files (the videos). A stored file is
// current when an empty marker file beside it carries the content list's
// version tag in its name:
//
//   dlc/103_EN.mp4            the downloaded bytes
//   dlc/103_EN_5f2a_.bin      empty; "5f2a" is the stored version tag
//
// Before a download it checks the network and free storage and says why not
// (strDownloadFaildReason, a localised text); it downloads into memory,
// reporting progress once a frame, then writes the data file and only then
// its marker, so an interrupted download is fetched again next time.
//
// Names that come from the server (the address's extension, the version
// tag) go into file names, so they are accepted only as short runs of
// letters and digits; an entry with anything else is skipped with a log line
// and never names a file. The data file is written through the atomic file
// module (a temporary name, then a rename), so a cut write never leaves part
// of a file under the real name.
//
//   QBContentsDownloader* d = QBContentsDownloader::Instance();
//   if (d->IsDownloadRequestFile(103, lang)) {        // deletes an outdated copy
//     d->onChangeProgressValue = [](float p) { ... };
//     co_await d->RunDownloadContetnsAsync(lang, 103);
//     if (!d->GetDownloadFaildReason().empty()) ...   // no network, no room
//   }
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/util/device_language.h"
#include "app/util/patcher/qb_dlc_info.h"
#include "app/util/scene_singleton.h"
#include "engine/core/routine.h"

namespace Quorbel::Util::Patcher {

class QBContentsDownloader : public SceneSingleton<QBContentsDownloader> {
 public:
  static constexpr const char* downloadFolderName = "dlc";
  /// The longest extension and version tag accepted in a file name.
  static constexpr std::size_t kMaxExtensionLength = 8;
  static constexpr std::size_t kMaxChecksumLength = 64;
  /// Bytes written to the data file per frame, so a large file keeps the
  /// frames going while it is stored.
  static constexpr std::size_t kWriteBytesPerFrame = 1 << 20;

  const char* TypeName() const override { return "QBContentsDownloader"; }

  /// The singleton base's step, then a set-up from the patch's list and the
  /// local data folder.
  void Awake() override;

  /// The download folder (local data folder + "dlc"); "" before the first set-up.
  static const std::string& downloadPath() { return downloadPath_; }

  /// Takes the list, sets the download folder to `downPath` + "dlc" (made when
  /// missing) and re-reads the names of the files in it.
  void SettingDownloadInfo(const std::optional<std::vector<QBDLCInfo>>& contents, const std::string& downPath);
  /// True when the content must be downloaded; an outdated stored copy (its
  /// data file and marker) is deleted on the way.
  bool IsDownloadRequestFile(int nContentsID, DeviceLanguage contentsLanguage);

  /// Starts downloading every entry of the language, one after another.
  void RunDownloadContents(DeviceLanguage lang);
  /// Starts downloading the first entry with that id and language.
  void RunDownloadContents(DeviceLanguage lang, int nContentsID);
  /// The same as routines that end when the downloads are done.
  engine::Routine RunDownloadContetnsAsync(DeviceLanguage lang);
  engine::Routine RunDownloadContetnsAsync(DeviceLanguage lang, int nContentsID);

  /// Why the last download did not start ("" when its checks passed).
  const std::string& GetDownloadFaildReason() const { return strDownloadFaildReason; }

  // ---- the steps, public for their tests ----------------------------------
  /// The stored version tag of the content a marker name starts with (its
  /// first two "_"-parts), read from the names of the last set-up; "" if none.
  std::string GetExistsFileCheckSum(const std::string& name) const;
  /// Current: the data file exists with more than 0 bytes and the tags match.
  bool IsAvailableFile(const std::string& checksum, const std::string& existsChecksum,
                       const std::string& fileName) const;
  /// The network and free-storage checks; false with strDownloadFaildReason set.
  bool CheckDownloadEnv(const QBDLCInfo& entry);
  /// One download: checks, request, progress once a frame, data file, marker.
  engine::Routine CorContentsDownloadProgress(QBDLCInfo entry);

  /// "." + the text after the address's last "."; nullopt (logged) when that
  /// is not 1 to 8 letters or digits.
  static std::optional<std::string> ExtensionOf(const std::string& url);
  /// 1 to `maxLength` ASCII letters or digits: safe inside a file name and in
  /// the "_"-separated marker scheme.
  static bool IsPlainName(std::string_view text, std::size_t maxLength);
  /// Whether the entry's extension and version tag may name files; logs and
  /// returns false for one that must be skipped.
  static bool IsUsableEntry(const QBDLCInfo& entry);

  /// Back to the state at the start of a run (the class-wide reset).
  static void ResetClassState();

  std::vector<QBDLCInfo> lstContents;
  std::vector<std::string> lstExistsFileNames;
  std::string downloadLang;
  std::string downloadFileFormat = ".mp4";
  std::string downloadCheckSumFileFormat = ".bin";
  std::string strDownloadFaildReason;
  engine::RoutineHandle corTotallyDownload;
  /// The running download's progress, 0 to 1, once a frame.
  std::function<void(float)> onChangeProgressValue;

 private:
  engine::Routine CorTotallyDownloadProgress();
  engine::Routine CorOnceDownloadProgress(QBDLCInfo entry);
  /// The first entry of the last set-up with that id and downloadLang.
  std::optional<QBDLCInfo> FindEntry(int nContentsID) const;
  /// A set-up from the patch's list and the local data folder.
  void SettingFromPatch();
  std::string PathInFolder(const std::string& name) const;

  inline static std::string downloadPath_;
  static const bool registered;
};

}  // namespace Quorbel::Util::Patcher
